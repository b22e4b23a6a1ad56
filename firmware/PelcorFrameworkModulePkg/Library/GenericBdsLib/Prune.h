// Deleting the boot options that can no longer boot.
#pragma once

#include <Library/DevicePathLib.h>

// Whether something along the path can still deliver an image. With CheckMedia, a medium or a cable must be there too.
bool BdsLibIsValidEfiBootPath(const EFI_DEVICE_PATH_PROTOCOL* DevicePath, bool CheckMedia);

// On their way through "BootOrder", both delete malformed options and drop the entries that have no option. One that
// cannot be read stops them with out-of-resources.
EFI_STATUS PruneEfiBootOptions();
EFI_STATUS DeleteBootOptionOfHandle(EFI_HANDLE Handle);
