// Small blocks come in powers of two, cut from pages that the pool keeps. A large one has pages of its own.
#include "Core/Pool.h"

#include <algorithm>
#include <utility>

#include "Core/Events.h"
#include "Core/Pages.h"

namespace Core {
namespace {

constexpr UINT32 IN_USE = Signature32("Pool");
constexpr UINTN SMALLEST_BLOCK = 32;
constexpr UINTN LARGEST_SMALL_BLOCK = EFI_PAGE_SIZE / 2;

// The caller's bytes follow it.
struct BLOCK {
  UINT32 Signature;
  EFI_MEMORY_TYPE Type;
  union {
    UINTN Size;  // While in use, with this header.
    BLOCK* NextFree;
  };
};
static_assert(sizeof(BLOCK) == 16);

constexpr UINTN SizeClass(UINTN Size) {
  return std::bit_width((Size - 1) / SMALLEST_BLOCK);
}

BLOCK* mFreeBlocks[EfiMaxMemoryType][SizeClass(LARGEST_SMALL_BLOCK) + 1];

// Null for the blocks that have pages of their own.
BLOCK** FreeListFor(EFI_MEMORY_TYPE Type, UINTN Size) {
  return Type < EfiMaxMemoryType && Size <= LARGEST_SMALL_BLOCK ? &mFreeBlocks[Type][SizeClass(Size)] : nullptr;
}

void Push(BLOCK*& FreeList, BLOCK* Block) {
  Block->Signature = 0;
  Block->NextFree = std::exchange(FreeList, Block);
}

BLOCK* TakePages(EFI_MEMORY_TYPE Type, UINTN Size) {
  EFI_PHYSICAL_ADDRESS Start = 0;
  return EFI_ERROR(AllocatePages(AllocateAnyPages, Type, SizeToPages(Size), &Start)) ? nullptr
                                                                                     : PointerTo<BLOCK>(Start);
}

BLOCK* TakeSmall(BLOCK*& FreeList, EFI_MEMORY_TYPE Type, UINTN Size) {
  if (FreeList != nullptr) {
    return std::exchange(FreeList, FreeList->NextFree);
  }
  BLOCK* First = TakePages(Type, EFI_PAGE_SIZE);
  const UINTN Step = SMALLEST_BLOCK << SizeClass(Size);
  for (UINTN Offset = Step; First != nullptr && Offset < EFI_PAGE_SIZE; Offset += Step) {
    Push(FreeList, PointerTo<BLOCK>(AddressOf(First) + Offset));
  }
  return First;
}

}  // namespace

EFI_STATUS AllocatePool(EFI_MEMORY_TYPE Type, UINTN Size, void** Buffer) {
  if (!IsAllocatableType(Type) || Buffer == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if (Size > MAX_UINTN - sizeof(BLOCK)) {
    return EFI_OUT_OF_RESOURCES;
  }
  Size += sizeof(BLOCK);

  const TplLock Lock{TPL_NOTIFY};
  BLOCK** FreeList = FreeListFor(Type, Size);
  BLOCK* Block = FreeList != nullptr ? TakeSmall(*FreeList, Type, Size) : TakePages(Type, Size);
  if (Block == nullptr) {
    return EFI_OUT_OF_RESOURCES;
  }
  *Block = {IN_USE, Type, {Size}};
  *Buffer = Block + 1;
  return EFI_SUCCESS;
}

EFI_STATUS FreePool(void* Buffer) {
  if (Buffer == nullptr || AddressOf(Buffer) % sizeof(BLOCK) != 0) {
    return EFI_INVALID_PARAMETER;
  }
  const TplLock Lock{TPL_NOTIFY};
  BLOCK* Block = static_cast<BLOCK*>(Buffer) - 1;
  if (Block->Signature != IN_USE) {
    return EFI_INVALID_PARAMETER;
  }
  Block->Signature = 0;
  if (BLOCK** FreeList = FreeListFor(Block->Type, Block->Size)) {
    Push(*FreeList, Block);
    return EFI_SUCCESS;
  }
  return FreePages(AddressOf(Block), SizeToPages(Block->Size));
}

}  // namespace Core
