// The steps of the virtual machine's boot policy.
#pragma once

#include <Library/PlatformBdsLib.h>

// Paths that are connected, in this order, before everything else is. This machine needs none.
inline FIXED std::span<const EFI_DEVICE_PATH_PROTOCOL* const> PcdPlatformConnectSequence{};

void PlatformBdsGetDriverOption(LIST_NODE& DriverOptionList);
EFI_STATUS PlatformBdsNoConsoleAction();

// Runs the memory test, behind the logo when the boot is quiet.
void PlatformBdsDiagnostics(MEMORY_TEST_LEVEL MemoryTestLevel, bool QuietBoot, MEMORY_TEST_ROUTINE BaseMemoryTest);

// Connects all devices, and leaves the chipset as an operating system expects to find it.
void PlatformBdsConnectSequence();
