// The capsules that the early phase found in memory after a reset for a flash update.
#pragma once

#include <Pi/BootMode.h>

namespace Halvane {

EFI_STATUS ProcessCapsuleHobs(EFI_BOOT_MODE BootMode);

}  // namespace Halvane
