// Pool memory from the boot services.
#include <Library/DebugLib.h>
#include <Library/MemoryAllocationLib.h>
#include <Library/ServiceTables.h>

namespace {

void* PoolAllocateOfType(EFI_MEMORY_TYPE Type, UINTN AllocationSize) {
  void* Block = nullptr;
  return EFI_ERROR(gBS->AllocatePool(Type, AllocationSize, &Block)) ? nullptr : Block;
}

void* PoolAllocateZeroedOfType(EFI_MEMORY_TYPE Type, UINTN AllocationSize) {
  void* Block = PoolAllocateOfType(Type, AllocationSize);
  return Block != nullptr ? ClearMem(Block, AllocationSize) : nullptr;
}

void* PoolAllocateCopyOfType(EFI_MEMORY_TYPE Type, UINTN AllocationSize, const void* Buffer) {
  ASSERT(Buffer != nullptr);
  ASSERT(AllocationSize <= MAX_UINTN - AddressOf(Buffer) + 1,
         "AllocationSize <= (0xFFFFFFFFFFFFFFFFULL - (UINTN) Buffer + 1)");
  void* Block = PoolAllocateOfType(Type, AllocationSize);
  return Block != nullptr ? CopyMem(Block, Buffer, AllocationSize) : nullptr;
}

void* PoolReallocateOfType(EFI_MEMORY_TYPE Type, UINTN OldSize, UINTN NewSize, void* OldBuffer) {
  void* Block = PoolAllocateZeroedOfType(Type, NewSize);
  if (Block != nullptr && OldBuffer != nullptr) {
    CopyMem(Block, OldBuffer, std::min(OldSize, NewSize));
    PoolFree(OldBuffer);
  }
  return Block;
}

}  // namespace

void* PoolAllocate(UINTN AllocationSize) {
  return PoolAllocateOfType(EfiBootServicesData, AllocationSize);
}

void* PoolAllocateRuntime(UINTN AllocationSize) {
  return PoolAllocateOfType(EfiRuntimeServicesData, AllocationSize);
}

void* PoolAllocateZeroed(UINTN AllocationSize) {
  return PoolAllocateZeroedOfType(EfiBootServicesData, AllocationSize);
}

void* PoolAllocateCopy(UINTN AllocationSize, const void* Buffer) {
  return PoolAllocateCopyOfType(EfiBootServicesData, AllocationSize, Buffer);
}

void* PoolAllocateRuntimeCopy(UINTN AllocationSize, const void* Buffer) {
  return PoolAllocateCopyOfType(EfiRuntimeServicesData, AllocationSize, Buffer);
}

void* PoolReallocate(UINTN OldSize, UINTN NewSize, void* OldBuffer) {
  return PoolReallocateOfType(EfiBootServicesData, OldSize, NewSize, OldBuffer);
}

void PoolFree(void* Buffer) {
  ASSERT_EFI_ERROR(gBS->FreePool(Buffer));
}

void PagesFree(void* Buffer, UINTN Pages) {
  ASSERT(Pages != 0);
  ASSERT_EFI_ERROR(gBS->FreePages(AddressOf(Buffer), Pages));
}
