// The platform's boot policy, doing nothing until it is written.

#include <Library/PlatformBdsLib.h>

void PlatformBdsInit() {}

void PlatformBdsPolicyBehavior(LIST_NODE& DriverOptionList, LIST_NODE& BootOptionList, CAPSULE_ROUTINE ProcessCapsules,
                               MEMORY_TEST_ROUTINE BaseMemoryTest, SETUP_MENUS_ROUTINE EnterSetup) {}

void PlatformBdsBootSuccess(BDS_OPTION_RECORD& Option) {}

void PlatformBdsBootFail(BDS_OPTION_RECORD& Option, EFI_STATUS Status, const CHAR16* ExitData, UINTN ExitDataSize) {}

void PlatformBdsLockNonUpdatableFlash() {}
