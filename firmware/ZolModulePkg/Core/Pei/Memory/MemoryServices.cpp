// Pages come from the top of permanent memory, and pool from the list of hand-off blocks.
#include "Pei/Memory/MemoryServices.h"

#include <Library/DebugLib.h>
#include <Library/PeiHobLib.h>
#include <Library/PeiMemoryAllocationLib.h>
#include <Library/PeiServicesLib.h>

#include "Pei/Hob/Hob.h"

namespace Ostrel {
namespace {

bool IsAllocatable(EFI_MEMORY_TYPE Type) {
  return (Type >= EfiLoaderCode && Type <= EfiRuntimeServicesData) || Type == EfiACPIReclaimMemory ||
         Type == EfiACPIMemoryNVS;
}

// Lowers Top by whole pages. At least Spare bytes, which is at least one, stay between it and Bottom.
EFI_STATUS PagesTake(EFI_PHYSICAL_ADDRESS& Top, EFI_PHYSICAL_ADDRESS Bottom, UINTN Spare, UINTN Pages) {
  Top = AlignDown(Top, EFI_PAGE_SIZE);
  const UINTN Free = Top > Bottom ? Top - Bottom : 0;
  if (Free < Spare || Pages > (Free - Spare) / EFI_PAGE_SIZE) {
    DEBUG(ERRLVL_ERROR, "AllocatePages failed: No 0x%lx Pages is available.\n", Pages);
    DEBUG(ERRLVL_ERROR, "There is only left 0x%lx pages memory resource to be allocated.\n", SizeToPages(Free));
    return EFI_OUT_OF_RESOURCES;
  }
  Top -= PagesToSize(Pages);
  return EFI_SUCCESS;
}

}  // namespace

void MemoryServicesInit(FOUNDATION_INSTANCE& Instance, const EFI_SEC_PEI_HAND_OFF& SecCoreData,
                        const FOUNDATION_INSTANCE* OldInstance) {
  Instance.MemoryInstallPending = false;
  if (OldInstance == nullptr) {
    Instance.HobListHead = BuildHandoffTable(BOOT_WITH_FULL_CONFIGURATION, SecCoreData.PeiTemporaryRamBase,
                                             SecCoreData.PeiTemporaryRamSize);
  }
}

EFI_STATUS PeiInstallPeiMemory(EFI_PEI_SERVICES** PeiServices, EFI_PHYSICAL_ADDRESS MemoryBegin, UINT64 MemoryLength) {
  DEBUG(ERRLVL_INFO, "PeiInstallPeiMemory MemoryBegin 0x%LX, MemoryLength 0x%LX\n", MemoryBegin, MemoryLength);
  FOUNDATION_INSTANCE& Instance = InstanceOf(PeiServices);

  // No failure: a module that registered for shadow runs a second time.
  if (Instance.PeiMemoryInstalled) {
    DEBUG(ERRLVL_ERROR, "ERROR: PeiInstallPeiMemory is called more than once!\n");
    return EFI_SUCCESS;
  }
  Instance.PermanentMemoryBase = MemoryBegin;
  Instance.PermanentMemoryLength = MemoryLength;
  Instance.PermanentFreeTop = MemoryBegin + MemoryLength;
  Instance.MemoryInstallPending = true;
  return EFI_SUCCESS;
}

EFI_STATUS FoundationAllocatePages(EFI_PEI_SERVICES** PeiServices, EFI_MEMORY_TYPE MemoryType, UINTN Pages,
                                   EFI_PHYSICAL_ADDRESS* Memory) {
  if (!IsAllocatable(MemoryType)) {
    return EFI_INVALID_PARAMETER;
  }
  FOUNDATION_INSTANCE& Instance = InstanceOf(PeiServices);
  if (Instance.PeiMemoryInstalled) {
    // The block that records the pages comes out of the same free range.
    EFI_HOB_HANDOFF_INFO_TABLE& Handoff = *Instance.HobListHead;
    RETURN_IF_ERROR(
        PagesTake(Handoff.EfiFreeMemoryTop, Handoff.EfiFreeMemoryBottom, sizeof(EFI_HOB_MEMORY_ALLOCATION), Pages));
    *Memory = Handoff.EfiFreeMemoryTop;
  } else if (Instance.MemoryInstallPending) {
    RETURN_IF_ERROR(PagesTake(Instance.PermanentFreeTop, Instance.PermanentMemoryBase, 1, Pages));
    *Memory = Instance.PermanentFreeTop;
  } else {
    return EFI_NOT_AVAILABLE_YET;
  }
  AddAllocationHob(*Memory, PagesToSize(Pages), MemoryType);
  return EFI_SUCCESS;
}

EFI_STATUS FoundationAllocatePool(EFI_PEI_SERVICES** /*PeiServices*/, UINTN Size, void** Buffer) {
  if (Size > MAX_PEI_POOL_SIZE) {
    return EFI_OUT_OF_RESOURCES;
  }
  void* Hob = nullptr;
  const EFI_STATUS Status =
      ServiceCreateHob(EFI_HOB_TYPE_MEMORY_POOL, static_cast<UINT16>(sizeof(EFI_HOB_MEMORY_POOL) + Size), &Hob);
  ASSERT_EFI_ERROR(Status);
  RETURN_IF_ERROR(Status);
  *Buffer = static_cast<EFI_HOB_MEMORY_POOL*>(Hob) + 1;
  return EFI_SUCCESS;
}

}  // namespace Ostrel
