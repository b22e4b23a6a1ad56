// What a driver calls itself and its controllers, in the platform's language or else in English.
#pragma once

#include <Uefi/Types.h>

namespace Halvane {

// The names stay the driver's.
EFI_STATUS LookupDriverName(EFI_HANDLE DriverHandle, const CHAR16** DriverName);
EFI_STATUS LookupControllerName(EFI_HANDLE DriverHandle, EFI_HANDLE ControllerHandle, EFI_HANDLE ChildHandle,
                                const CHAR16** ControllerName);

}  // namespace Halvane
