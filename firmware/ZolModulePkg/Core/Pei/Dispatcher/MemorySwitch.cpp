// Temporary memory is copied as one piece, so that its stack ends where the new stack does:
//
//   | new stack      ... copy of the old stack | copy of the heap ...   free   ... pages |
//   ^ PermanentMemoryBase                      ^ TopOfNewStack    PermanentFreeTop ^
#include "Pei/Dispatcher/MemorySwitch.h"

#include <Library/DebugLib.h>
#include <Library/Hardware.h>
#include <Library/PeiHobLib.h>
#include <Library/PeiServicesLib.h>
#include <Ppi/TemporaryRamSupport.h>

#include <algorithm>

#include "Pei/Image/FixedAddress.h"
#include "Pei/PeiMain/PeiMain.h"

namespace Ostrel {
namespace {

UINTN StackEverUsed(const EFI_SEC_PEI_HAND_OFF& SecCoreData) {
  const std::span Stack{PointerTo<const UINT32>(SecCoreData.StackBase), SecCoreData.StackSize / sizeof(UINT32)};
  const auto FirstUsed = std::ranges::find_if(Stack, [](UINT32 Word) { return Word != TEMPORARY_STACK_FILL; });
  return SecCoreData.StackSize - (FirstUsed - Stack.begin()) * sizeof(UINT32);
}

void TemporaryMemoryReport(const EFI_SEC_PEI_HAND_OFF& SecCoreData, const EFI_HOB_HANDOFF_INFO_TABLE* HobList) {
  const UINTN HeapUsed = HobList->EfiFreeMemoryBottom - AddressOf(HobList);
  DEBUG(ERRLVL_INFO, "Temp Stack : BaseAddress=0x%p Length=0x%X\n", SecCoreData.StackBase, SecCoreData.StackSize);
  DEBUG(ERRLVL_INFO, "Temp Heap  : BaseAddress=0x%p Length=0x%X\n", HobList, HeapUsed);
  DEBUG(ERRLVL_INFO, "Total temporary memory:    %d bytes.\n", SecCoreData.TemporaryRamSize);
  DEBUG(ERRLVL_INFO, "  temporary memory stack ever used: %d bytes.\n", StackEverUsed(SecCoreData));
  DEBUG(ERRLVL_INFO, "  temporary memory heap used:       %d bytes.\n", HeapUsed);
}

// Sets the new stack aside, works out the two shifts, and returns the top of that stack.
EFI_PHYSICAL_ADDRESS NewStackPlace(const EFI_SEC_PEI_HAND_OFF& SecCoreData, FOUNDATION_INSTANCE& Instance) {
  const UINT64 NewStackSize =
      std::min<UINT64>(AlignUp(Instance.PermanentMemoryLength / 2, EFI_PAGE_SIZE), PcdOstrelMaxStackSize);
  DEBUG(ERRLVL_INFO, "Old Stack size %d, New stack size %d\n", SecCoreData.StackSize, NewStackSize);
  ASSERT(NewStackSize >= SecCoreData.StackSize, "NewStackSize >= SecCoreData->StackSize");

  // Modules may have taken pages already, and the copy of the heap must end below them.
  const EFI_PHYSICAL_ADDRESS TopOfNewStack = Instance.PermanentMemoryBase + NewStackSize;
  ASSERT(TopOfNewStack + SecCoreData.PeiTemporaryRamSize <= Instance.PermanentFreeTop);

  Instance.HeapShift = MEMORY_SHIFT::Between(SecCoreData.PeiTemporaryRamBase, TopOfNewStack);
  Instance.StackShift = MEMORY_SHIFT::Between(SecCoreData.StackBase + SecCoreData.StackSize, TopOfNewStack);
  DEBUG(ERRLVL_INFO, "Heap Offset = 0x%lX Stack Offset = 0x%lX\n", Instance.HeapShift.Distance,
        Instance.StackShift.Distance);

  DEBUG(ERRLVL_INFO, "Stack Hob: BaseAddress=0x%lX Length=0x%lX\n", Instance.PermanentMemoryBase, NewStackSize);
  AddStackHob(Instance.PermanentMemoryBase, NewStackSize);
  return TopOfNewStack;
}

void ResumeOnNewStack(EFI_STATUS MigrationStatus, void* SecCoreData, void* Instance) {
  ASSERT_EFI_ERROR(MigrationStatus);
  FoundationMain(static_cast<const EFI_SEC_PEI_HAND_OFF*>(SecCoreData), nullptr,
                 static_cast<FOUNDATION_INSTANCE*>(Instance));
  FoundationHalt();
}

}  // namespace

void SwitchToPermanentMemory(const EFI_SEC_PEI_HAND_OFF& SecCoreData, FOUNDATION_INSTANCE& Instance) {
  if (IsDebugCodeEnabled()) {
    TemporaryMemoryReport(SecCoreData, Instance.HobListHead);
  }
  if (UsesFixedAddresses(Instance)) {
    FixedAddressHook(Instance);
    FixedCodeRangeReserve();
  }
  const EFI_PHYSICAL_ADDRESS TopOfNewStack = NewStackPlace(SecCoreData, Instance);

  const auto* Migration = FindPpi<EFI_PEI_TEMPORARY_RAM_SUPPORT_PPI>();
  if (Migration == nullptr) {
    FoundationHalt();
  }
  const STACK_MOVE Move{
      .Migrate = Migration->TemporaryRamMigration,
      .PeiServices = &Instance.ServicesPointer,
      .From = SecCoreData.TemporaryRamBase,
      .To = TopOfNewStack - SecCoreData.StackSize,
      .Size = SecCoreData.TemporaryRamSize,
      .Resume = ResumeOnNewStack,
      .First = PointerTo(Instance.StackShift.Applied(AddressOf(&SecCoreData))),
      .Second = Instance.StackShift.Applied(&Instance),
  };
  CpuMoveStack(&Move);
}

}  // namespace Ostrel
