// Examines an image file through its read function, and copies it to where it will run.
#include "BasePeCoffLib/ImageHeaders.h"

#include <Library/ByteReader.h>
#include <Library/DebugLib.h>

#include <algorithm>

namespace PeCoff {
namespace {

// What examining a file finds besides the fields of the context.
struct IMAGE_FILE {
  IMAGE_HEADERS Headers;
  IMAGE_DEBUG_DIRECTORY_ENTRY CodeView;
  UINT64 EndOfSections;  // Of the last one, with its raw data.

  bool CodeViewIsDetached() const { return CodeView.Rva == 0 && CodeView.FileOffset != 0; }
};

// Reading

// The file lies at the handle. An image loaded in place is already where its bytes would go.
EFI_STATUS MemoryRead(const void* ReadHandle, UINTN FileOffset, UINTN* ReadSize, void* Buffer) {
  if (const void* Source = PointerTo(AddressOf(ReadHandle) + FileOffset); Source != Buffer) {
    CopyMem(Buffer, Source, *ReadSize);
  }
  return EFI_SUCCESS;
}

// A TE image that reaches past its file is damaged. A PE image cut short is of no form that the loader knows.
EFI_STATUS BeyondFile(const PE_IMAGE_CONTEXT& Context) {
  return Context.IsTe ? EFI_LOAD_ERROR : EFI_UNSUPPORTED;
}

EFI_STATUS FileRead(const PE_IMAGE_CONTEXT& Context, UINT64 Offset, MutableBytes Buffer) {
  UINTN Size = Buffer.size();
  if (Context.FileSize && !RangeFits(Offset, Size, *Context.FileSize)) {
    return BeyondFile(Context);
  }
  RETURN_IF_ERROR(Context.ReadImage(Context.ReadHandle, Offset, &Size, Buffer.data()));
  return Size == Buffer.size() ? EFI_SUCCESS : BeyondFile(Context);
}

// Reads at an offset as the image records it, which in a TE image still counts the stripped headers.
EFI_STATUS RawDataRead(const PE_IMAGE_CONTEXT& Context, UINT64 RawOffset, MutableBytes Buffer) {
  return RawOffset < Context.TeShift ? EFI_LOAD_ERROR : FileRead(Context, RawOffset - Context.TeShift, Buffer);
}

// Finds out whether the file holds a range, by reading its last byte.
EFI_STATUS RangeProbe(const PE_IMAGE_CONTEXT& Context, UINT32 Offset, UINT32 Size) {
  if (Size == 0) {
    return EFI_SUCCESS;
  }
  UINT8 Last = 0;
  return RangeFits(Offset, Size, MAX_UINT32) ? FileRead(Context, Offset + Size - 1, MutableBytesOf(Last))
                                             : EFI_UNSUPPORTED;
}

// The same for raw data, whose offset a TE image records as in the PE image that it was made from.
EFI_STATUS RawRangeProbe(const PE_IMAGE_CONTEXT& Context, UINT32 RawOffset, UINT32 Size) {
  if (Size == 0) {
    return EFI_SUCCESS;
  }
  UINT8 Last = 0;
  return RangeFits(RawOffset, Size, MAX_UINT32) ? RawDataRead(Context, RawOffset + Size - 1, MutableBytesOf(Last))
                                                : BeyondFile(Context);
}

// Layout

// Where the headers end in the loaded image. A TE image counts addresses as the PE image that it was made from did.
UINT64 HeadersEnd(const PE_IMAGE_CONTEXT& Context) {
  return UINT64{Context.TeShift} + Context.HeadersSize;
}

// What a section takes in the loaded image. A section without a virtual size is as long as its raw data.
UINT32 SectionSize(const IMAGE_SECTION_HEADER& Section) {
  return Section.VirtualSize != 0 ? Section.VirtualSize : Section.SizeOfRawData;
}

// Examining

bool PeCoffMachineSupported(UINT16 Machine) {
  return Machine == IMAGE_FILE_MACHINE_I386 || Machine == IMAGE_FILE_MACHINE_X64 || Machine == IMAGE_FILE_MACHINE_EBC;
}

EFI_STATUS PeHeadersCheck(const PE_IMAGE_CONTEXT& Context, const IMAGE_HEADERS& Headers) {
  const UINTN RelocationEntryOffset =
      Headers.DirectoryOffset + IMAGE_DIRECTORY_ENTRY_BASERELOC * sizeof(IMAGE_DATA_DIRECTORY);
  const UINTN SmallestHeaders = Headers.DirectoryCount > IMAGE_DIRECTORY_ENTRY_BASERELOC ? RelocationEntryOffset : 1;
  if (Headers.DirectoryCount > IMAGE_NUMBER_OF_DIRECTORY_ENTRIES || Headers.SizeOfHeaders < SmallestHeaders) {
    return EFI_UNSUPPORTED;
  }
  RETURN_IF_ERROR(RangeProbe(Context, 0, static_cast<UINT32>(Headers.SizeOfHeaders)));
  return RangeProbe(Context, Headers.Security.VirtualAddress, Headers.Security.Size);
}

// Loading copies as many header bytes as BaseOfCode tells, so they must all be in the file.
EFI_STATUS TeHeadersCheck(const PE_IMAGE_CONTEXT& Context, const IMAGE_HEADERS& Headers) {
  return Headers.SizeOfHeaders <= MAX_UINT32 ? RangeProbe(Context, 0, static_cast<UINT32>(Headers.SizeOfHeaders))
                                             : EFI_LOAD_ERROR;
}

EFI_STATUS PeCoffHeaderRead(PE_IMAGE_CONTEXT& Context, IMAGE_HEADERS& Headers) {
  IMAGE_DOS_HEADER Start{};
  RETURN_IF_ERROR(FileRead(Context, 0, MutableBytesOf(Start)));
  Context.HeaderOffset = SignatureOffset(Start);

  // A TE file may be shorter than the largest form of header.
  HEADER_UNION Header{};
  const UINTN HeaderSize = Start.Signature == EFI_TE_IMAGE_SIGNATURE ? sizeof(Header.Te) : sizeof(Header);
  RETURN_IF_ERROR(FileRead(Context, Context.HeaderOffset, MutableBytesAt(&Header, HeaderSize)));
  const auto Parsed = HeadersParse(Header, PeOptionalMagic(Header));
  if (!Parsed || (Parsed->IsTe && Context.HeaderOffset != 0)) {
    return EFI_UNSUPPORTED;
  }
  Headers = *Parsed;

  Context.IsTe = Headers.IsTe;
  Context.TeShift = Headers.TeShift;
  Context.MachineType = Headers.Machine;
  Context.SubsystemType = Headers.Subsystem;
  Context.LoadedSize = Headers.SizeOfImage;
  Context.ImageAlignment = Headers.SectionAlignment;
  Context.HeadersSize = Headers.SizeOfHeaders;
  Context.SectionTableOffset = Context.HeaderOffset + Headers.SectionTableOffset;
  Context.SectionCount = Headers.SectionCount;
  RETURN_IF_ERROR(Headers.IsTe ? TeHeadersCheck(Context, Headers) : PeHeadersCheck(Context, Headers));
  return PeCoffMachineSupported(Headers.Machine) ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

EFI_STATUS CodeViewEntryFind(PE_IMAGE_CONTEXT& Context, UINT64 DirectoryRawOffset, IMAGE_FILE& File) {
  IMAGE_DEBUG_DIRECTORY_ENTRY Entry{};
  for (UINT64 Offset = 0; Offset < File.Headers.Debug.Size; Offset += sizeof(Entry)) {
    RETURN_IF_ERROR(RawDataRead(Context, DirectoryRawOffset + Offset, MutableBytesOf(Entry)));
    if (Entry.Type == IMAGE_DEBUG_TYPE_CODEVIEW) {
      Context.DebugEntryRva = static_cast<UINT32>(File.Headers.Debug.VirtualAddress + Offset);
      File.CodeView = Entry;
      break;
    }
  }
  if (!Context.IsTe && File.CodeViewIsDetached()) {
    Context.LoadedSize += File.CodeView.SizeOfData;
    return EFI_ERROR(RangeProbe(Context, Entry.FileOffset, Entry.SizeOfData)) ? EFI_LOAD_ERROR : EFI_SUCCESS;
  }
  return EFI_SUCCESS;
}

EFI_STATUS SectionsExamine(PE_IMAGE_CONTEXT& Context, IMAGE_FILE& File) {
  const UINT32 DebugRva = File.Headers.Debug.VirtualAddress;
  UINT64 DebugRawOffset = 0;
  // Each section begins where the headers and the sections before it have ended, so that loading one never writes
  // over another. The entry point must lie in one: the loader writes nothing else that could be code.
  UINT64 Filled = HeadersEnd(Context);
  bool HoldsEntryPoint = false;
  IMAGE_SECTION_HEADER Section{};
  for (UINTN Index = 0; Index < Context.SectionCount; ++Index) {
    RETURN_IF_ERROR(PeCoffSectionHeaderRead(Context, Index, Section));
    RETURN_IF_ERROR(RawRangeProbe(Context, Section.PointerToRawData, Section.SizeOfRawData));
    const UINT64 OffsetInSection = UINT64{DebugRva} - Section.VirtualAddress;
    if (DebugRawOffset == 0 && OffsetInSection < Section.VirtualSize) {
      DebugRawOffset = Section.PointerToRawData + OffsetInSection;
    }
    if (Section.VirtualAddress < Filled) {
      return EFI_LOAD_ERROR;
    }
    Filled = UINT64{Section.VirtualAddress} + SectionSize(Section);
    HoldsEntryPoint |= UINT64{File.Headers.EntryRva} - Section.VirtualAddress < SectionSize(Section);
  }

  File.EndOfSections =
      UINT64{Section.VirtualAddress} + std::max(UINT32{Section.VirtualSize}, UINT32{Section.SizeOfRawData});
  if (Context.IsTe) {
    Context.LoadedSize = UINT64{Section.VirtualAddress} + Section.VirtualSize;
  }
  if (!HoldsEntryPoint || Filled > Context.LoadedSize) {
    return EFI_LOAD_ERROR;
  }
  return DebugRawOffset == 0 ? EFI_SUCCESS : CodeViewEntryFind(Context, DebugRawOffset, File);
}

EFI_STATUS ImageExamine(PE_IMAGE_CONTEXT& Context, IMAGE_FILE& File) {
  RETURN_IF_ERROR(PeCoffHeaderRead(Context, File.Headers));
  Context.ImageAddress = File.Headers.LinkAddress;
  Context.NoRelocations = File.Headers.NoRelocations;
  Context.DebugEntryRva = 0;
  if (Context.IsTe && !Context.NoRelocations && File.Headers.Relocations.VirtualAddress == 0) {
    return EFI_UNSUPPORTED;
  }
  RETURN_IF_ERROR(SectionsExamine(Context, File));
  return Context.LoadedSize < Context.TeShift || Context.LoadedSize > MAX_UINT32 ? EFI_LOAD_ERROR : EFI_SUCCESS;
}

// Loading

// Then nothing may be moved or filled: it would overwrite the image itself, and the files behind it.
bool LoadsInPlace(const PE_IMAGE_CONTEXT& Context) {
  return Context.ImageAddress == AddressOf(Context.ReadHandle);
}

EFI_STATUS PlacementCheck(const PE_IMAGE_CONTEXT& Context, const PE_IMAGE_CONTEXT& Needs) {
  if (Context.LoadedSize < Needs.LoadedSize) {
    return EFI_BUFFER_TOO_SMALL;
  }
  if (Context.ImageAddress == 0) {
    return EFI_INVALID_PARAMETER;
  }
  if (Needs.NoRelocations && Needs.SubsystemType == IMAGE_SUBSYSTEM_EFI_RUNTIME_DRIVER) {
    return EFI_LOAD_ERROR;
  }
  if (Needs.NoRelocations && Context.ImageAddress != Needs.ImageAddress) {
    return EFI_INVALID_PARAMETER;
  }
  if (!RangeFits(Context.ImageAddress, Context.LoadedSize, MAX_UINT64) || (!Needs.IsTe && Needs.ImageAlignment == 0)) {
    return EFI_LOAD_ERROR;
  }
  return Needs.IsTe || Context.ImageAddress % Needs.ImageAlignment == 0 ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
}

EFI_STATUS HeadersLoad(const PE_IMAGE_CONTEXT& Context) {
  UINT8* Headers = PeCoffImageOffsetToAddress(Context, Context.TeShift, Context.HeadersSize);
  if (Headers == nullptr || EFI_ERROR(FileRead(Context, 0, {Headers, Context.HeadersSize}))) {
    return EFI_LOAD_ERROR;
  }
  return EFI_SUCCESS;
}

// Clears what lies between the parts that the file fills, so that nothing of what the memory held before stays in the
// image.
EFI_STATUS GapClear(const PE_IMAGE_CONTEXT& Context, UINT64 Start, UINT64 End) {
  if (End <= Start || LoadsInPlace(Context)) {
    return EFI_SUCCESS;
  }
  UINT8* Gap = PeCoffImageOffsetToAddress(Context, Start, End - Start);
  if (Gap == nullptr) {
    return EFI_LOAD_ERROR;
  }
  ClearMem(Gap, End - Start);
  return EFI_SUCCESS;
}

EFI_STATUS SectionLoad(const PE_IMAGE_CONTEXT& Context, const IMAGE_SECTION_HEADER& Section) {
  const UINT32 Size = SectionSize(Section);
  const UINT32 RawSize = std::min(Size, UINT32{Section.SizeOfRawData});
  if (Size == 0) {
    return EFI_SUCCESS;
  }
  UINT8* Place = PeCoffImageOffsetToAddress(Context, Section.VirtualAddress, Size);
  const bool LiesReady = Section.PointerToRawData == Section.VirtualAddress && RawSize == Size;
  if (Place == nullptr || (LoadsInPlace(Context) && !LiesReady)) {
    return EFI_LOAD_ERROR;
  }
  if (RawSize != 0) {
    RETURN_IF_ERROR(RawDataRead(Context, Section.PointerToRawData, {Place, RawSize}));
  }
  ClearMem(Place + RawSize, Size - RawSize);
  return EFI_SUCCESS;
}

// A record that lies in no section is put behind the last one, and its entry is made to point there.
EFI_STATUS CodeViewLoad(const PE_IMAGE_CONTEXT& Context, const IMAGE_FILE& File) {
  auto* Entry = reinterpret_cast<IMAGE_DEBUG_DIRECTORY_ENTRY*>(
      PeCoffImageOffsetToAddress(Context, Context.DebugEntryRva, sizeof(IMAGE_DEBUG_DIRECTORY_ENTRY)));
  if (Context.DebugEntryRva == 0 || Entry == nullptr) {
    return EFI_SUCCESS;
  }
  const IMAGE_DEBUG_DIRECTORY_ENTRY& CodeView = File.CodeView;
  if (!File.CodeViewIsDetached()) {
    const bool Inside = CodeView.Rva == 0 || PeCoffImageOffsetToAddress(Context, CodeView.Rva) != nullptr;
    return Inside ? EFI_SUCCESS : EFI_LOAD_ERROR;
  }

  UINT8* Place = PeCoffImageOffsetToAddress(Context, File.EndOfSections, CodeView.SizeOfData);
  if (Place == nullptr || LoadsInPlace(Context) ||
      EFI_ERROR(RawDataRead(Context, CodeView.FileOffset, {Place, CodeView.SizeOfData}))) {
    return EFI_LOAD_ERROR;
  }
  Entry->Rva = static_cast<UINT32>(File.EndOfSections);
  return EFI_SUCCESS;
}

}  // namespace
}  // namespace PeCoff

using namespace PeCoff;

PE_IMAGE_CONTEXT PeCoffContextFor(Bytes File) {
  return {.ReadImage = MemoryRead, .ReadHandle = File.data(), .FileSize = File.size()};
}

EFI_STATUS PeCoffSectionHeaderRead(const PE_IMAGE_CONTEXT& Context, UINTN Index, IMAGE_SECTION_HEADER& Section) {
  return FileRead(Context, Context.SectionTableOffset + Index * sizeof(Section), MutableBytesOf(Section));
}

EFI_STATUS PeCoffImageInfoGet(PE_IMAGE_CONTEXT* ImageContext) {
  IMAGE_FILE File{};
  return ImageContext == nullptr ? EFI_INVALID_PARAMETER : ImageExamine(*ImageContext, File);
}

EFI_STATUS PeCoffImageLoad(PE_IMAGE_CONTEXT* ImageContext) {
  ASSERT(ImageContext != nullptr);
  PE_IMAGE_CONTEXT& Context = *ImageContext;
  PE_IMAGE_CONTEXT Needs = Context;
  IMAGE_FILE File{};
  RETURN_IF_ERROR(ImageExamine(Needs, File));
  RETURN_IF_ERROR(PlacementCheck(Context, Needs));

  RETURN_IF_ERROR(HeadersLoad(Context));
  UINT64 Filled = HeadersEnd(Context);
  for (UINTN Index = 0; Index < Context.SectionCount; ++Index) {
    IMAGE_SECTION_HEADER Section{};
    RETURN_IF_ERROR(PeCoffSectionHeaderRead(Context, Index, Section));
    RETURN_IF_ERROR(GapClear(Context, Filled, Section.VirtualAddress));
    RETURN_IF_ERROR(SectionLoad(Context, Section));
    Filled = UINT64{Section.VirtualAddress} + SectionSize(Section);
  }
  RETURN_IF_ERROR(GapClear(Context, Filled, Context.LoadedSize));
  Context.EntryAddress = AddressOf(PeCoffImageOffsetToAddress(Context, File.Headers.EntryRva));
  return Context.EntryAddress == 0 ? EFI_LOAD_ERROR : CodeViewLoad(Context, File);
}
