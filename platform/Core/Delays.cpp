// Busy waiting, and the watchdog.
#include "Core/Delays.h"

#include <Library/DebugLib.h>
#include <Library/ServiceTables.h>
#include <Library/TimerLib.h>

#include <algorithm>

#include "Core/Events.h"

namespace Core {
namespace {

constexpr UINT64 MICROSECONDS_PER_SECOND = 1'000'000;

EFI_EVENT mWatchdog;

void WatchdogExpired(EFI_EVENT /*Event*/, void* /*Context*/) {
  DEBUG(ERRLVL_ERROR, "The watchdog has expired\n");
  gST->RuntimeServices->ResetSystem(EfiResetCold, EFI_TIMEOUT, 0, nullptr);
}

}  // namespace

// It counts on the chipset's timer, because it must also work with interrupts off, and loaders calibrate clocks by it.
EFI_STATUS Stall(UINTN Microseconds) {
  const UINT64 Counts = Microseconds / MICROSECONDS_PER_SECOND * ACPI_TIMER_FREQUENCY +
                        Microseconds % MICROSECONDS_PER_SECOND * ACPI_TIMER_FREQUENCY / MICROSECONDS_PER_SECOND;
  UINT32 Last = AcpiTimerRead();
  for (UINT64 Passed = 0; Passed <= Counts;) {
    const UINT32 Now = AcpiTimerRead();
    Passed += (Now - Last) & ACPI_TIMER_MAX;
    Last = Now;
  }
  return EFI_SUCCESS;
}

EFI_STATUS SetWatchdogTimer(UINTN Seconds, UINT64 /*Code*/, UINTN /*DataSize*/, const CHAR16* /*Data*/) {
  if (mWatchdog == nullptr &&
      EFI_ERROR(CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_NOTIFY, WatchdogExpired, nullptr, &mWatchdog))) {
    return EFI_DEVICE_ERROR;
  }
  return SetTimer(mWatchdog, Seconds == 0 ? TimerCancel : TimerRelative,
                  std::min(Seconds, MAX_UINT64 / TIMER_SECOND) * TIMER_SECOND);
}

}  // namespace Core
