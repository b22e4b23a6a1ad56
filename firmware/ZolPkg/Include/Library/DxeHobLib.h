// The HOB list in the driver phase, where a configuration table leads to it.
#pragma once

#include <Library/HobLib.h>
#include <Uefi/SystemTable.h>

EFI_STATUS HobListInit(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* SystemTable);
