// Where the driver phase finds the HOB list.
#include <Guid/HobList.h>
#include <Library/DebugLib.h>
#include <Library/DxeHobLib.h>
#include <Library/UefiLib.h>

namespace {

void* mHobList;

}  // namespace

EFI_STATUS HobListInit(EFI_HANDLE /*ImageHandle*/, EFI_SYSTEM_TABLE* /*SystemTable*/) {
  const EFI_STATUS Status = ConfigTableLookup(&EFI_HOB_LIST_GUID, &mHobList);
  ASSERT_EFI_ERROR(Status);
  ASSERT(mHobList != nullptr);
  return Status;
}

EFI_HOB_HANDOFF_INFO_TABLE* HobListGet() {
  ASSERT(mHobList != nullptr);
  return static_cast<EFI_HOB_HANDOFF_INFO_TABLE*>(mHobList);
}
