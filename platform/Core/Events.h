// Priority levels, events and timers.
#pragma once

#include <Uefi/Types.h>

namespace Core {

// The longest time between two timer interrupts, and the period of a periodic timer that is set to 0.
inline constexpr UINT64 TICK_PERIOD = 10 * TIMER_MILLISECOND;

// The work of one timer interrupt: signals the timers whose time has come, asks for the interrupt at the next one's
// time, and runs the notifications that fall due. It is entered and left with interrupts off.
void TimerTick();

// What the core needs of the timer hardware, both called with interrupts off: a clock in the timers' units, and an
// alarm that brings a timer interrupt by the time given, or within a tick if that is later. After each interrupt the
// core names its next time again. Until the ticker sets them, time stands still.
using TIMER_CLOCK = UINT64 (*)();
using TIMER_ALARM = void (*)(UINT64 Time);
void TimerHardwareSet(TIMER_CLOCK Clock, TIMER_ALARM InterruptBy);

void SignalGroup(const EFI_GUID& Group);

// Cancels every timer.
void StopTimers();

// Never lowers the level, so that the core's own locks can be taken at any.
EFI_TPL RaiseTpl(EFI_TPL Level);
void RestoreTpl(EFI_TPL Level);

// The core's own lock: what TplGuard does, without the calls through the service table.
class [[nodiscard]] TplLock {
 public:
  explicit TplLock(EFI_TPL Level) : Previous{RaiseTpl(Level)} {}
  TplLock(const TplLock&) = delete;
  TplLock& operator=(const TplLock&) = delete;
  ~TplLock() { RestoreTpl(Previous); }

 private:
  EFI_TPL Previous;
};

EFI_STATUS CreateEvent(UINT32 Type, EFI_TPL NotifyTpl, EFI_EVENT_NOTIFY Notify, void* Context, EFI_EVENT* Event);
EFI_STATUS CreateEventEx(UINT32 Type, EFI_TPL NotifyTpl, EFI_EVENT_NOTIFY Notify, const void* Context,
                         const EFI_GUID* Group, EFI_EVENT* Event);
EFI_STATUS CloseEvent(EFI_EVENT Event);
EFI_STATUS SignalEvent(EFI_EVENT Event);
EFI_STATUS CheckEvent(EFI_EVENT Event);
EFI_STATUS WaitForEvent(UINTN Count, const EFI_EVENT* Events, UINTN* Index);
EFI_STATUS SetTimer(EFI_EVENT Event, EFI_TIMER_DELAY Kind, UINT64 Time);

}  // namespace Core
