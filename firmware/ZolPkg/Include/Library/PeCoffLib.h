// The loader of PE32, PE32+ and TE images.
//
// Set ReadImage and ReadHandle in a zeroed context and call PeCoffImageInfoGet. Then point ImageAddress at LoadedSize
// bytes of memory (plus TeShift), and call PeCoffImageLoad and PeCoffImageRelocate. Nothing outside them is written.
#pragma once

#include <IndustryStandard/PeImage.h>

#include <optional>

// Copies *ReadSize bytes of the image file. Where the file ends before them, it lowers *ReadSize.
using PE_IMAGE_READ = EFI_STATUS (*)(const void* ReadHandle, UINTN FileOffset, UINTN* ReadSize, void* Buffer);

struct PE_IMAGE_CONTEXT {
  EFI_PHYSICAL_ADDRESS ImageAddress;  // The link address, until the caller chooses another.
  UINT64 LoadedSize;
  EFI_PHYSICAL_ADDRESS EntryAddress;
  PE_IMAGE_READ ReadImage;
  const void* ReadHandle;          // An image is loaded in place when this is ImageAddress.
  std::optional<UINT64> FileSize;  // Where it is known, nothing at or past it is asked of ReadImage.
  UINT32 ImageAlignment;
  UINT32 HeaderOffset;
  UINT32 DebugEntryRva;  // Of the CodeView entry.
  UINTN HeadersSize;
  UINT32 SectionTableOffset;
  UINT16 SectionCount;
  UINT16 TeShift;  // How far a TE header lies behind the start of the PE image that it was made from. Zero for PE.
  UINT16 MachineType;
  UINT16 SubsystemType;
  bool NoRelocations;
  bool IsTe;
};

// A context for a file in memory, which it reads nothing outside of. The bytes must outlive it.
PE_IMAGE_CONTEXT PeCoffContextFor(Bytes File);

EFI_STATUS PeCoffImageInfoGet(PE_IMAGE_CONTEXT* ImageContext);
EFI_STATUS PeCoffImageLoad(PE_IMAGE_CONTEXT* ImageContext);
EFI_STATUS PeCoffImageRelocate(PE_IMAGE_CONTEXT* ImageContext);

// Reads one entry of the file's section table.
EFI_STATUS PeCoffSectionHeaderRead(const PE_IMAGE_CONTEXT& Context, UINTN Index, IMAGE_SECTION_HEADER& Section);

// The memory of the loaded image, from its first header on.
inline MutableBytes PeCoffLoadedBytes(const PE_IMAGE_CONTEXT& Context) {
  return MutableBytesAt(PointerTo(Context.ImageAddress), Context.LoadedSize - Context.TeShift);
}

// Relocates a loaded image so that it can run at NewAddress, wherever it lies now. This can be done again and again.
// Every fixup is adjusted, also one whose pointer the image has overwritten meanwhile.
EFI_STATUS PeCoffImageRebase(MutableBytes Image, EFI_PHYSICAL_ADDRESS NewAddress);

// Called for every image that is ready to run. A debugger can break here.
void PeCoffRelocateHook(const PE_IMAGE_CONTEXT* ImageContext);

// Questions to an image in memory

// Zero when it is neither PE nor TE.
UINT16 PeCoffLoaderGetMachineType(const void* Pe32Data);

bool ImageRelocationsStripped(const void* Pe32Data);

// The path in the CodeView record, or null. ImageSize counts from Pe32Data, and nothing beyond it is read.
const CHAR8* PeCoffDebugFileName(const void* Pe32Data, UINTN ImageSize);
