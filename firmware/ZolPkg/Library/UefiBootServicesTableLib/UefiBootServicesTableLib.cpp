// The image handle, the system table and its boot services.
#include <Library/DebugLib.h>
#include <Library/MathLib.h>
#include <Library/ServiceTables.h>

EFI_HANDLE gImageHandle;
EFI_SYSTEM_TABLE* gST;
EFI_BOOT_SERVICES* gBS;

EFI_STATUS BootServicesTableInit(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* SystemTable) {
  gImageHandle = ImageHandle;
  ASSERT(gImageHandle != nullptr);
  gST = SystemTable;
  ASSERT(gST != nullptr);
  gBS = SystemTable->BootServices;
  ASSERT(gBS != nullptr);
  return EFI_SUCCESS;
}

void TableChecksumUpdate(EFI_TABLE_HEADER& Header) {
  Header.CRC32 = 0;
  Header.CRC32 = Crc32(BytesAt(&Header, Header.HeaderSize));
}
