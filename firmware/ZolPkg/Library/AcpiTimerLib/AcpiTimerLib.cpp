// The power-management timer of the PIIX4.
#include <IndustryStandard/Piix4.h>
#include <Library/IoLib.h>
#include <Library/PciLib.h>
#include <Library/TimerLib.h>

EFI_STATUS AcpiTimerInit(EFI_HANDLE /*ImageHandle*/, EFI_SYSTEM_TABLE* /*SystemTable*/) {
  if ((PciConfigRead8(PIIX4_PM_MISC) & PIIX4_PM_IO_ENABLE) == 0) {
    PciConfigAndThenOr32(PIIX4_PM_BASE, ~PIIX4_PM_BASE_MASK, PcdPmIoBase);
    PciConfigOr8(PIIX4_PM_MISC, PIIX4_PM_IO_ENABLE);
  }
  return EFI_SUCCESS;
}

UINT32 AcpiTimerRead() {
  return PortRead32((PciConfigRead32(PIIX4_PM_BASE) & ~PIIX4_PM_BASE_IS_IO) + ACPI_PM_TIMER);
}

UINT64 PerformanceCounterGet() {
  return AcpiTimerRead();
}

UINT64 PerformanceCounterProperties(UINT64* StartValue, UINT64* EndValue) {
  if (StartValue != nullptr) {
    *StartValue = 0;
  }
  if (EndValue != nullptr) {
    *EndValue = ACPI_TIMER_MAX;
  }
  return ACPI_TIMER_FREQUENCY;
}
