// Device paths as the user reads them.
#pragma once

#include <Library/MemoryAllocationLib.h>
#include <Protocol/DevicePath.h>

// The text of the platform's device-path-to-text protocol or, without one, the library's own of at most 478
// characters. The path has valid lengths; a null path gives an empty text.
PoolString DevicePathToDisplayText(const EFI_DEVICE_PATH_PROTOCOL* DevicePath);
