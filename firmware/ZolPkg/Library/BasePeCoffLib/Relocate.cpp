// Applies an image's base relocations.
#include "BasePeCoffLib/ImageHeaders.h"

#include <Library/ByteReader.h>
#include <Library/DebugLib.h>

namespace PeCoff {
namespace {

// None of the machines that the loader accepts has relocation types of its own.
EFI_STATUS PeCoffMachineRelocate(UINT16 /*Entry*/, UINT64 /*FixupRva*/, UINT64 /*Adjust*/) {
  return EFI_UNSUPPORTED;
}

template <typename Field>
EFI_STATUS FieldAdjust(const PE_IMAGE_CONTEXT& Image, UINT64 Rva, UINT64 Adjust) {
  UINT8* Fixup = PeCoffImageOffsetToAddress(Image, Rva, sizeof(Field));
  if (Fixup == nullptr) {
    return EFI_LOAD_ERROR;
  }
  Field Value = 0;
  __builtin_memcpy(&Value, Fixup, sizeof(Value));
  Value = static_cast<Field>(Value + Adjust);
  __builtin_memcpy(Fixup, &Value, sizeof(Value));
  return EFI_SUCCESS;
}

EFI_STATUS FixupApply(const PE_IMAGE_CONTEXT& Image, UINT64 PageRva, UINT16 Entry, UINT64 Adjust) {
  const UINT64 Rva = PageRva + (Entry & IMAGE_REL_OFFSET_MASK);
  switch (Entry >> IMAGE_REL_TYPE_SHIFT) {
    case IMAGE_REL_BASED_ABSOLUTE: return EFI_SUCCESS;
    case IMAGE_REL_BASED_HIGH: return FieldAdjust<UINT16>(Image, Rva, Adjust >> 16);
    case IMAGE_REL_BASED_LOW: return FieldAdjust<UINT16>(Image, Rva, Adjust);
    case IMAGE_REL_BASED_HIGHLOW: return FieldAdjust<UINT32>(Image, Rva, Adjust);
    case IMAGE_REL_BASED_DIR64: return FieldAdjust<UINT64>(Image, Rva, Adjust);
    default: return PeCoffMachineRelocate(Entry, Rva, Adjust);
  }
}

// A block is bounded by the image, not by the directory: the last one may reach past the directory's end.
EFI_STATUS BlocksApply(const PE_IMAGE_CONTEXT& Image, IMAGE_DATA_DIRECTORY Directory, UINT64 Adjust) {
  ByteReader Blocks{PeCoffLoadedBytes(Image).subspan(Directory.VirtualAddress - Image.TeShift)};
  while (Blocks.Offset() < Directory.Size - 1) {
    const auto Block = Blocks.Read<IMAGE_BASE_RELOCATION>();
    if (Block.SizeOfBlock < sizeof(Block) || Block.VirtualAddress >= Image.LoadedSize) {
      return EFI_LOAD_ERROR;
    }
    ByteReader Entries{Blocks.Bytes(Block.SizeOfBlock - sizeof(Block))};
    if (Blocks.Overran()) {
      return EFI_LOAD_ERROR;
    }
    while (Entries.Remaining() >= sizeof(UINT16)) {
      RETURN_IF_ERROR(FixupApply(Image, Block.VirtualAddress, Entries.Read<UINT16>(), Adjust));
    }
  }
  return EFI_SUCCESS;
}

}  // namespace
}  // namespace PeCoff

using namespace PeCoff;

EFI_STATUS PeCoffImageRebase(MutableBytes Image, EFI_PHYSICAL_ADDRESS NewAddress) {
  const UINT32 HeaderOffset = SignatureOffset(ReadAt<IMAGE_DOS_HEADER>(Image).value_or(IMAGE_DOS_HEADER{}));
  const HEADER_UNION Header = HeaderCopy(Image, HeaderOffset);
  const auto Headers = HeadersParse(Header, PeOptionalMagic(Header));
  if (!Headers || !RangeFits(HeaderOffset, Headers->ImageBaseOffset + Headers->ImageBaseSize, Image.size())) {
    return EFI_LOAD_ERROR;
  }

  const PE_IMAGE_CONTEXT Context{.ImageAddress = AddressOf(Image.data()),
                                 .LoadedSize = Image.size() + Headers->TeShift,
                                 .TeShift = Headers->TeShift};
  const IMAGE_DATA_DIRECTORY Directory = Headers->Relocations;
  if (Directory.Size != 0 && PeCoffImageOffsetToAddress(Context, Directory.VirtualAddress, Directory.Size) == nullptr) {
    return EFI_LOAD_ERROR;
  }
  const UINT64 Adjust = NewAddress - Headers->LinkAddress;
  if (Adjust == 0) {
    return EFI_SUCCESS;
  }
  if (Headers->NoRelocations) {
    return EFI_INVALID_PARAMETER;
  }

  // The header goes on telling where the image is linked for, so that it can be relocated once more.
  const UINT64 ImageBase = NewAddress - Headers->TeShift;
  CopyMem(&Image[HeaderOffset + Headers->ImageBaseOffset], &ImageBase, Headers->ImageBaseSize);
  return Directory.Size == 0 ? EFI_SUCCESS : BlocksApply(Context, Directory, Adjust);
}

EFI_STATUS PeCoffImageRelocate(PE_IMAGE_CONTEXT* ImageContext) {
  ASSERT(ImageContext != nullptr);
  if (!ImageContext->NoRelocations) {
    RETURN_IF_ERROR(PeCoffImageRebase(PeCoffLoadedBytes(*ImageContext), ImageContext->ImageAddress));
  }
  PeCoffRelocateHook(ImageContext);
  return EFI_SUCCESS;
}
