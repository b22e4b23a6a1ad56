// Starting and stopping drivers on controllers.
#pragma once

#include <Uefi/Types.h>

namespace Core {

EFI_STATUS ConnectController(EFI_HANDLE Controller, const EFI_HANDLE* PreferredDrivers,
                             const EFI_DEVICE_PATH_PROTOCOL* RemainingPath, BOOLEAN Recursive);
EFI_STATUS DisconnectController(EFI_HANDLE Controller, EFI_HANDLE Driver, EFI_HANDLE Child);

}  // namespace Core
