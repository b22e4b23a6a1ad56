// The boot mode is kept in the first hand-off block, where the driver phase finds it too.
#include "Pei/BootMode/BootMode.h"

namespace Ostrel {

EFI_STATUS FoundationGetBootMode(EFI_PEI_SERVICES** PeiServices, EFI_BOOT_MODE* BootMode) {
  if (BootMode == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  *BootMode = InstanceOf(PeiServices).HobListHead->BootMode;
  return EFI_SUCCESS;
}

EFI_STATUS FoundationSetBootMode(EFI_PEI_SERVICES** PeiServices, EFI_BOOT_MODE BootMode) {
  InstanceOf(PeiServices).HobListHead->BootMode = BootMode;
  return EFI_SUCCESS;
}

}  // namespace Ostrel
