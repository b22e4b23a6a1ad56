// The hook that would apply an update capsule. This machine has nothing to update.
#pragma once

#include <Uefi/RuntimeServices.h>

inline EFI_STATUS CapsuleImageProcess(const EFI_CAPSULE_HEADER* /*CapsuleHeader*/) {
  return EFI_UNSUPPORTED;
}
