// Questions to an image that lies in memory, for which no context is at hand.
#include "BasePeCoffLib/ImageHeaders.h"

#include <Library/ByteReader.h>
#include <Library/DebugLib.h>

namespace PeCoff {
namespace {

// Unlike the loader, these routines look for the signature within the first 64 KiB only.
UINT16 NearSignatureOffset(const IMAGE_DOS_HEADER& Start) {
  return static_cast<UINT16>(SignatureOffset(Start));
}

const HEADER_UNION& HeaderOf(const void* Pe32Data) {
  ASSERT(Pe32Data != nullptr);
  const UINTN Offset = NearSignatureOffset(*static_cast<const IMAGE_DOS_HEADER*>(Pe32Data));
  return *PointerTo<const HEADER_UNION>(AddressOf(Pe32Data) + Offset);
}

// Here the machine decides on the form, and a 64-bit machine's image has to agree.
UINT16 MagicByMachine(const HEADER_UNION& Header) {
  switch (Header.Pe32.FileHeader.Machine) {
    case IMAGE_FILE_MACHINE_I386: return IMAGE_PE32_MAGIC;
    case IMAGE_FILE_MACHINE_IA64:
    case IMAGE_FILE_MACHINE_X64: return Header.Pe32.Magic == IMAGE_PE32_PLUS_MAGIC ? IMAGE_PE32_PLUS_MAGIC : 0;
    default: return Header.Pe32.Magic;
  }
}

// Where the path begins in a CodeView record, or zero for an unknown kind of record.
UINTN PathOffset(UINT32 RecordSignature) {
  switch (RecordSignature) {
    case Signature32("NB10"): return 16;
    case Signature32("MTOC"): return 20;
    case Signature32("RSDS"): return 24;
    default: return 0;
  }
}

ByteReader ReaderAt(Bytes Image, const IMAGE_HEADERS& Headers, UINT64 Rva) {
  ByteReader Reader{Image};
  Reader.Skip(Rva - Headers.TeShift);
  return Reader;
}

}  // namespace
}  // namespace PeCoff

using namespace PeCoff;

UINT16 PeCoffLoaderGetMachineType(const void* Pe32Data) {
  const HEADER_UNION& Header = HeaderOf(Pe32Data);
  if (Header.IsTe()) {
    return Header.Te.Machine;
  }
  return Header.IsPe() ? Header.Pe32.FileHeader.Machine : 0;
}

bool ImageRelocationsStripped(const void* Pe32Data) {
  const HEADER_UNION& Header = HeaderOf(Pe32Data);
  if (Header.IsTe()) {
    return Header.Te.RelocationDirectory.VirtualAddress == 0 && Header.Te.RelocationDirectory.Size == 0;
  }
  return Header.IsPe() && (Header.Pe32.FileHeader.Characteristics & IMAGE_FILE_RELOCS_STRIPPED) != 0;
}

const CHAR8* PeCoffDebugFileName(const void* Pe32Data, UINTN ImageSize) {
  ASSERT(Pe32Data != nullptr);
  const Bytes Image = BytesAt(Pe32Data, ImageSize);
  const HEADER_UNION Header = HeaderCopy(Image, NearSignatureOffset(ByteReader{Image}.Read<IMAGE_DOS_HEADER>()));
  const auto Headers = HeadersParse(Header, MagicByMachine(Header));
  if (!Headers || Headers->Debug.VirtualAddress == 0) {
    return nullptr;
  }

  ByteReader Entries = ReaderAt(Image, *Headers, Headers->Debug.VirtualAddress);
  for (UINT64 Offset = 0; Offset < Headers->Debug.Size && !Entries.Overran();
       Offset += sizeof(IMAGE_DEBUG_DIRECTORY_ENTRY)) {
    const auto Entry = Entries.Read<IMAGE_DEBUG_DIRECTORY_ENTRY>();
    if (Entry.Type != IMAGE_DEBUG_TYPE_CODEVIEW || Entry.SizeOfData == 0) {
      continue;
    }
    ByteReader Record = ReaderAt(Image, *Headers, Entry.Rva);
    const UINTN Path = PathOffset(Record.Read<UINT32>());
    if (Path != 0 || Record.Overran()) {
      Record.Skip(Path - sizeof(UINT32));
      const Bytes Name = Record.AsciiString();
      return Record.Overran() ? nullptr : reinterpret_cast<const CHAR8*>(Name.data());
    }
  }
  return nullptr;
}
