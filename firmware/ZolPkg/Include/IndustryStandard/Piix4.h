// The power-management function of the PIIX4 south bridge.
#pragma once

#include <IndustryStandard/Pci.h>
#include <Library/PciLib.h>

inline constexpr UINTN PIIX4_PM_COMMAND = PciAddress(0, 1, 3, PCI_COMMAND_OFFSET);

inline constexpr UINTN PIIX4_PM_BASE = PciAddress(0, 1, 3, 0x40);
inline constexpr UINT32 PIIX4_PM_BASE_IS_IO = 0x0001;
inline constexpr UINT32 PIIX4_PM_BASE_MASK = 0xFFC0;

inline constexpr UINTN PIIX4_PM_MISC = PciAddress(0, 1, 3, 0x80);
inline constexpr UINT8 PIIX4_PM_IO_ENABLE = 0x01;

// Ports, from the base on.
inline constexpr UINT16 ACPI_PM_CONTROL = 4;
inline constexpr UINT16 ACPI_PM_TIMER = 8;

inline constexpr UINT16 ACPI_PM_CONTROL_SCI_ENABLE = 0x0001;
// Enters the sleep state in bits 10 to 12, where 0 is soft off.
inline constexpr UINT16 ACPI_PM_CONTROL_SLEEP_ENABLE = 0x2000;
