// Pages and pool over the PEI services.
#include <Library/BaseMemoryLib.h>
#include <Library/DebugLib.h>
#include <Library/PeiMemoryAllocationLib.h>
#include <Library/PeiServicesLib.h>

void* AllocPagesOfType(EFI_MEMORY_TYPE MemoryType, UINTN Pages) {
  EFI_PHYSICAL_ADDRESS Memory = 0;
  if (Pages == 0 || EFI_ERROR(ServiceAllocatePages(MemoryType, Pages, &Memory))) {
    return nullptr;
  }
  return PointerTo(Memory);
}

void* AllocPages(UINTN Pages) {
  return AllocPagesOfType(EfiBootServicesData, Pages);
}

void* AllocAlignedPagesOfType(EFI_MEMORY_TYPE MemoryType, UINTN Pages, UINTN Alignment) {
  ASSERT((Alignment & (Alignment - 1)) == 0);
  if (Pages == 0) {
    return nullptr;
  }
  ASSERT(Pages <= MAX_UINTN - SizeToPages(Alignment),
         "Pages <= (0xFFFFFFFFFFFFFFFFULL - (((Alignment) >> 12) + (((Alignment) & 0xFFF) ? 1 : 0)))");
  void* Memory = AllocPagesOfType(MemoryType, Pages + SizeToPages(Alignment));
  return Alignment == 0 ? Memory : PointerTo(AlignUp(AddressOf(Memory), Alignment));
}

void* AllocAlignedPages(UINTN Pages, UINTN Alignment) {
  return AllocAlignedPagesOfType(EfiBootServicesData, Pages, Alignment);
}

void* AllocPool(UINTN AllocationSize) {
  void* Buffer = nullptr;
  return EFI_ERROR(ServiceAllocatePool(AllocationSize, &Buffer)) ? nullptr : Buffer;
}

void* AllocZeroedPool(UINTN AllocationSize) {
  void* Memory = AllocPool(AllocationSize);
  return Memory != nullptr ? ClearMem(Memory, AllocationSize) : nullptr;
}

void* AllocCopiedPool(UINTN AllocationSize, const void* Buffer) {
  ASSERT(Buffer != nullptr);
  ASSERT(AllocationSize <= MAX_UINTN - AddressOf(Buffer) + 1,
         "AllocationSize <= (0xFFFFFFFFFFFFFFFFULL - (UINTN) Buffer + 1)");
  void* Memory = AllocPool(AllocationSize);
  return Memory != nullptr ? CopyMem(Memory, Buffer, AllocationSize) : nullptr;
}

void* AllocPoolOfType(EFI_MEMORY_TYPE MemoryType, UINTN AllocationSize) {
  return AllocPagesOfType(MemoryType, SizeToPages(AllocationSize));
}

void* AllocRuntimePool(UINTN AllocationSize) {
  return AllocPoolOfType(EfiRuntimeServicesData, AllocationSize);
}
