// Hotkeys, the memory test and capsules, doing nothing until they are written.

#include "Halvane/Capsules.h"
#include "Halvane/Hotkey.h"
#include "Halvane/MemoryTest.h"

namespace Halvane {

EFI_STATUS StartHotkeyService() {
  return EFI_SUCCESS;
}

EFI_STATUS LaunchPendingHotkeyOption() {
  return EFI_NOT_FOUND;
}

EFI_STATUS RunMemoryTest(MEMORY_TEST_LEVEL /*Level*/) {
  return EFI_SUCCESS;
}

EFI_STATUS ProcessCapsuleHobs(EFI_BOOT_MODE /*BootMode*/) {
  return EFI_UNSUPPORTED;
}

}  // namespace Halvane
