// The hooks through which a platform shapes boot device selection.
#pragma once

#include <Library/GenericBdsLib/OptionRecord.h>
#include <Pi/BootMode.h>
#include <Protocol/MemoryTest.h>

// The time-out that opens the setup menus without a countdown.
inline constexpr UINT16 SETUP_NO_COUNTDOWN = 0xFFFF;

// What the driver offers its platform policy.
using CAPSULE_ROUTINE = EFI_STATUS (*)(EFI_BOOT_MODE BootMode);
using MEMORY_TEST_ROUTINE = EFI_STATUS (*)(MEMORY_TEST_LEVEL Level);
using SETUP_MENUS_ROUTINE = void (*)(UINT16 TimeoutDefault, bool AllConnected);

// Runs before any driver option, device or console is touched.
void PlatformBdsInit();

// Runs once before the boot loop: connects devices and consoles, and settles the boot options.
void PlatformBdsPolicyBehavior(LIST_NODE& DriverOptionList, LIST_NODE& BootOptionList, CAPSULE_ROUTINE ProcessCapsules,
                               MEMORY_TEST_ROUTINE BaseMemoryTest, SETUP_MENUS_ROUTINE EnterSetup);

// Report how a boot attempt ended, and free the option's StatusText.
void PlatformBdsBootSuccess(BDS_OPTION_RECORD& Option);
void PlatformBdsBootFail(BDS_OPTION_RECORD& Option, EFI_STATUS Status, const CHAR16* ExitData, UINTN ExitDataSize);

void PlatformBdsLockNonUpdatableFlash();
