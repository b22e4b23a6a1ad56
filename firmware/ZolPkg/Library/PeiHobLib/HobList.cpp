// The head of the HOB list, asked for each time because the list moves with the foundation's heap.
#include <Library/DebugLib.h>
#include <Library/PeiHobLib.h>
#include <Library/PeiServicesLib.h>

EFI_HOB_HANDOFF_INFO_TABLE* HobListStart() {
  void* HobList = nullptr;
  ASSERT_EFI_ERROR(ServiceGetHobList(&HobList));
  ASSERT(HobList != nullptr);
  return static_cast<EFI_HOB_HANDOFF_INFO_TABLE*>(HobList);
}

EFI_HOB_HANDOFF_INFO_TABLE* HobListGet() {
  return HobListStart();
}

EFI_HOB_GENERIC_HEADER* FirstHobOfType(EFI_HOB_TYPE Type) {
  return NextHobOfType(Type, HobListStart());
}
