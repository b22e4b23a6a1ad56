// Which devices become consoles.
#pragma once

#include <Protocol/DevicePath.h>

inline constexpr UINTN CONSOLE_OUT = 0x1;
inline constexpr UINTN CONSOLE_ERROR = 0x2;
inline constexpr UINTN CONSOLE_IN = 0x4;

struct PLATFORM_CONSOLE_ENTRY {
  const EFI_DEVICE_PATH_PROTOCOL* DevicePath;
  UINTN ConnectType;
};

// Consoles that a search of the PCI bus would not find. This machine has none.
inline FIXED std::span<const PLATFORM_CONSOLE_ENTRY> PcdPlatformConsoles{};

// Connects the consoles that the variables list, and the displays. Where they list no input or no output that works,
// every console of the bus and of the table is added to them.
EFI_STATUS ConnectPlatformConsoles(std::span<const PLATFORM_CONSOLE_ENTRY> Table);
