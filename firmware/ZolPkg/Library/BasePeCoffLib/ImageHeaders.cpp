// Takes the PE32, PE32+ and TE headers apart.
#include "BasePeCoffLib/ImageHeaders.h"

#include <Library/BaseMemoryLib.h>

#include <algorithm>

namespace PeCoff {
namespace {

template <typename Address>
IMAGE_HEADERS PeHeadersParse(const IMAGE_NT_HEADERS<Address>& Pe) {
  const auto Directory = [&Pe](UINTN Index) {
    return Index < Pe.NumberOfRvaAndSizes ? Pe.DataDirectory[Index] : IMAGE_DATA_DIRECTORY{};
  };
  return {
      .LinkAddress = Pe.ImageBase,
      .SizeOfHeaders = Pe.SizeOfHeaders,
      .SizeOfImage = Pe.SizeOfImage,
      .SectionAlignment = Pe.SectionAlignment,
      .EntryRva = Pe.AddressOfEntryPoint,
      .DirectoryCount = Pe.NumberOfRvaAndSizes,
      .Security = Directory(IMAGE_DIRECTORY_ENTRY_SECURITY),
      .Relocations = Directory(IMAGE_DIRECTORY_ENTRY_BASERELOC),
      .Debug = Directory(IMAGE_DIRECTORY_ENTRY_DEBUG),
      .SectionTableOffset = UINT32{IMAGE_OPTIONAL_HEADER_OFFSET} + Pe.FileHeader.SizeOfOptionalHeader,
      .DirectoryOffset = offsetof(IMAGE_NT_HEADERS<Address>, DataDirectory),
      .ImageBaseOffset = offsetof(IMAGE_NT_HEADERS<Address>, ImageBase),
      .ImageBaseSize = sizeof(Address),
      .SectionCount = Pe.FileHeader.NumberOfSections,
      .Machine = Pe.FileHeader.Machine,
      .Subsystem = Pe.Subsystem,
      .NoRelocations = (Pe.FileHeader.Characteristics & IMAGE_FILE_RELOCS_STRIPPED) != 0,
  };
}

IMAGE_HEADERS TeHeadersParse(const EFI_TE_IMAGE_HEADER& Te) {
  const auto TeShift = static_cast<UINT16>(Te.StrippedSize - sizeof(Te));
  return {
      .LinkAddress = Te.ImageBase + TeShift,
      .SizeOfHeaders = UINT64{Te.BaseOfCode} - TeShift,
      .EntryRva = Te.AddressOfEntryPoint,
      .Relocations = Te.RelocationDirectory,
      .Debug = Te.DebugDirectory,
      .SectionTableOffset = sizeof(Te),
      .ImageBaseOffset = offsetof(EFI_TE_IMAGE_HEADER, ImageBase),
      .ImageBaseSize = sizeof(Te.ImageBase),
      .SectionCount = Te.NumberOfSections,
      .TeShift = TeShift,
      .Machine = Te.Machine,
      .Subsystem = Te.Subsystem,
      .NoRelocations = Te.RelocationDirectory.VirtualAddress == 0 && Te.RelocationDirectory.Size == 0,
      .IsTe = true,
  };
}

}  // namespace

HEADER_UNION HeaderCopy(Bytes Image, UINTN Offset) {
  HEADER_UNION Header{};
  if (Offset < Image.size()) {
    CopyMem(&Header, &Image[Offset], std::min<UINTN>(sizeof(Header), Image.size() - Offset));
  }
  return Header;
}

// An Itanium image is PE32+ even when it says otherwise.
UINT16 PeOptionalMagic(const HEADER_UNION& Header) {
  const bool Mislabelled =
      Header.Pe32.FileHeader.Machine == IMAGE_FILE_MACHINE_IA64 && Header.Pe32.Magic == IMAGE_PE32_MAGIC;
  return Mislabelled ? IMAGE_PE32_PLUS_MAGIC : Header.Pe32.Magic;
}

std::optional<IMAGE_HEADERS> HeadersParse(const HEADER_UNION& Header, UINT16 Magic) {
  if (Header.IsTe() && Header.Te.StrippedSize >= sizeof(Header.Te)) {
    return TeHeadersParse(Header.Te);
  }
  if (Header.IsPe() && Magic == IMAGE_PE32_MAGIC) {
    return PeHeadersParse(Header.Pe32);
  }
  if (Header.IsPe() && Magic == IMAGE_PE32_PLUS_MAGIC) {
    return PeHeadersParse(Header.Pe32Plus);
  }
  return std::nullopt;
}

UINT8* PeCoffImageOffsetToAddress(const PE_IMAGE_CONTEXT& Context, UINT64 Offset, UINT64 Length) {
  if (Offset < Context.TeShift || !RangeFits(Offset, std::max<UINT64>(Length, 1), Context.LoadedSize)) {
    return nullptr;
  }
  return PointerTo<UINT8>(Context.ImageAddress + (Offset - Context.TeShift));
}

}  // namespace PeCoff
