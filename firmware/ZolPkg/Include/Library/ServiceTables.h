// The image handle and the service tables through which all driver-phase code reaches the platform.
#pragma once

#include <Pi/DxeServices.h>
#include <Uefi/SystemTable.h>

// Each is set by its library constructor before the image's entry function runs, and is never cleared.
extern EFI_HANDLE gImageHandle;
extern EFI_SYSTEM_TABLE* gST;
extern EFI_BOOT_SERVICES* gBS;
extern EFI_RUNTIME_SERVICES* gRT;
extern EFI_DXE_SERVICES* gDS;

// Sets gImageHandle, gST and gBS.
EFI_STATUS BootServicesTableInit(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* SystemTable);
EFI_STATUS RuntimeServicesTableInit(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* SystemTable);
EFI_STATUS DxeServicesTableInit(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* SystemTable);

// Whoever changes a field of one of the tables owes it a new checksum.
void TableChecksumUpdate(EFI_TABLE_HEADER& Header);
