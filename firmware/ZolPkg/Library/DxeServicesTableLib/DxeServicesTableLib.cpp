// The pointer to the DXE services.
#include <Library/DebugLib.h>
#include <Library/UefiLib.h>

EFI_DXE_SERVICES* gDS;

EFI_STATUS DxeServicesTableInit(EFI_HANDLE /*ImageHandle*/, EFI_SYSTEM_TABLE* /*SystemTable*/) {
  const EFI_STATUS Status = ConfigTableLookup(&EFI_DXE_SERVICES::Guid, reinterpret_cast<void**>(&gDS));
  ASSERT_EFI_ERROR(Status);
  ASSERT(gDS != nullptr);
  return Status;
}
