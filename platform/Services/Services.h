// The small protocols that the boot code expects of its platform. Each routine installs one, on a handle of its own.
#pragma once

#include <Base.h>

namespace Services {

// The argument is the value of PcdReservedVariableStore. All other tokens start at zero.
EFI_STATUS InstallPcd(EFI_PHYSICAL_ADDRESS VariableStore);
// The value that the pre-memory phase left in that token, or zero.
EFI_PHYSICAL_ADDRESS VariableStoreFromHob();

EFI_STATUS InstallStatusCode();
EFI_STATUS InstallCollation();
EFI_STATUS InstallSmbios();
EFI_STATUS InstallDevicePathToText();

}  // namespace Services
