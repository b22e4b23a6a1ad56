// The pointer to the runtime services.
#include <Library/DebugLib.h>
#include <Library/ServiceTables.h>

EFI_RUNTIME_SERVICES* gRT;

EFI_STATUS RuntimeServicesTableInit(EFI_HANDLE /*ImageHandle*/, EFI_SYSTEM_TABLE* SystemTable) {
  gRT = SystemTable->RuntimeServices;
  ASSERT(gRT != nullptr);
  return EFI_SUCCESS;
}
