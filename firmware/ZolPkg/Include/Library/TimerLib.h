// The performance counter, which is the chipset's ACPI power-management timer.
#pragma once

#include <Uefi/SystemTable.h>

// Where the power-management ports go when nobody has switched them on yet.
inline FIXED UINT16 PcdPmIoBase = 0xB000;

inline constexpr UINT64 ACPI_TIMER_FREQUENCY = 3'579'545;
inline constexpr UINT32 ACPI_TIMER_MAX = 0xFF'FFFF;

EFI_STATUS AcpiTimerInit(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* SystemTable);
UINT32 AcpiTimerRead();

UINT64 PerformanceCounterGet();
// Returns the frequency in Hz. Either pointer may be null.
UINT64 PerformanceCounterProperties(UINT64* StartValue, UINT64* EndValue);
