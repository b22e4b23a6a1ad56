// The firmware volumes, and the drivers in them.
#pragma once

#include <Pi/FirmwareVolume.h>
#include <Uefi/Types.h>

namespace Core {

// Gives a volume in memory a handle with a device path and the firmware volume protocol. Null on failure.
EFI_HANDLE AddVolume(const EFI_FIRMWARE_VOLUME_HEADER& Header);

// Starts the drivers that have not had their turn, in the order in which they lie. Not-found when none ran.
EFI_STATUS Dispatch();

}  // namespace Core
