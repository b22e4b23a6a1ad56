// The browser as a driver image.
#pragma once

#include <Library/DriverEntryPoint.h>

namespace Lorimel {

// Registers the browser's strings and default hot keys, and installs its two protocols.
EFI_STATUS BrowserDriverEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* SystemTable);

extern const DRIVER_IMAGE gLorimelImage;

}  // namespace Lorimel
