// The boot mode services.
#pragma once

#include "Pei/Foundation.h"

namespace Ostrel {

EFI_STATUS FoundationGetBootMode(EFI_PEI_SERVICES** PeiServices, EFI_BOOT_MODE* BootMode);
EFI_STATUS FoundationSetBootMode(EFI_PEI_SERVICES** PeiServices, EFI_BOOT_MODE BootMode);

}  // namespace Ostrel
