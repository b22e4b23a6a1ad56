// Events are shared with the timer interrupt, so they are only touched at the highest level, where interrupts are off.
#include "Core/Events.h"

#include <Guid/EventGroup.h>
#include <Library/Hardware.h>
#include <Library/ListLib.h>
#include <Library/MemoryAllocationLib.h>

#include "Core/Token.h"

namespace Core {
namespace {

constexpr UINT64 NEVER = MAX_UINT64;
constexpr UINT32 NOTIFY_KINDS = EVT_NOTIFY_WAIT | EVT_NOTIFY_SIGNAL;
// A periodic timer fires no more often than this, so that no timer can take the processor with its interrupts.
constexpr UINT64 SHORTEST_PERIOD = TIMER_MILLISECOND;

struct EVENT {
  static constexpr UINTN SIGNATURE = Signature32("Evnt");

  UINT32 Type;
  EFI_TPL NotifyTpl;
  EFI_EVENT_NOTIFY Notify;
  void* Context;
  EFI_GUID Group;  // Zero for none.

  EFI_EVENT Token = NewToken();
  bool Signalled = false;
  bool Queued = false;
  UINT64 Deadline = NEVER;
  UINT64 Period = 0;
  UINTN Signature = SIGNATURE;
  LIST_NODE Link{};
  LIST_NODE QueueLink{};
};

LIST_NODE mEvents = EmptyList(mEvents);
// The events whose notification is yet to run: by falling level, and within one level in order of arrival.
LIST_NODE mQueue = EmptyList(mQueue);
using Queue = RecordsOf<EVENT, &EVENT::QueueLink>;

volatile EFI_TPL mLevel = TPL_APPLICATION;
TIMER_CLOCK mClock = []() -> UINT64 { return 0; };
TIMER_ALARM mInterruptBy = [](UINT64 /*Time*/) {};
// Timer interrupts served, so that a wait does not sleep through the one that came as it looked at its events.
volatile UINTN mTicks;

EVENT* FindEvent(EFI_EVENT Token) {
  return RecordsOf<EVENT>(mEvents).Find([&](const EVENT& Event) { return Event.Token == Token; });
}

void Enqueue(EVENT& Event) {
  if (!std::exchange(Event.Queued, true)) {
    EVENT* Lower = Queue(mQueue).Find([&](const EVENT& Other) { return Other.NotifyTpl < Event.NotifyTpl; });
    ListInsertTail(Lower != nullptr ? &Lower->QueueLink : &mQueue, &Event.QueueLink);
  }
}

void Dequeue(EVENT& Event) {
  if (std::exchange(Event.Queued, false)) {
    ListRemoveEntry(&Event.QueueLink);
  }
}

// Entered and left with interrupts off. A notification may close any event, so none is looked at after the call.
void RunNotificationsAbove(EFI_TPL Level) {
  for (EVENT* Next = Queue(mQueue).First(); Next != nullptr && Next->NotifyTpl > Level; Next = Queue(mQueue).First()) {
    Dequeue(*Next);
    const EVENT Event = *Next;
    mLevel = Event.NotifyTpl;
    InterruptsEnable();
    Event.Notify(Event.Token, Event.Context);
    InterruptsDisable();
  }
  mLevel = Level;
}

// Nearly every restore of the level finds no notification waiting, and so does without a call.
inline void DescendTo(EFI_TPL Level) {
  const EVENT* Next = Queue(mQueue).First();
  if (Next == nullptr || Next->NotifyTpl <= Level) {
    mLevel = Level;
  } else {
    RunNotificationsAbove(Level);
  }
}

void SignalAlone(EVENT& Event) {
  if ((Event.Type & EVT_NOTIFY_SIGNAL) != 0) {
    Enqueue(Event);
  } else {
    Event.Signalled = true;
  }
}

void Signal(EVENT& Event) {
  if (Event.Group == ZERO_GUID) {
    SignalAlone(Event);
  } else {
    SignalGroup(Event.Group);
  }
}

// The two event types that are older than groups stand for one.
const EFI_GUID* GroupOfType(UINT32 Type) {
  switch (Type) {
    case EVT_SIGNAL_EXIT_BOOT_SERVICES: return &EFI_EVENT_GROUP_EXIT_BOOT_SERVICES;
    case EVT_SIGNAL_VIRTUAL_ADDRESS_CHANGE: return &EFI_EVENT_GROUP_VIRTUAL_ADDRESS_CHANGE;
    default: return nullptr;
  }
}

bool IsValidEvent(UINT32 Type, EFI_TPL NotifyTpl, EFI_EVENT_NOTIFY Notify) {
  if ((Type & ~(EVT_TIMER | EVT_RUNTIME | NOTIFY_KINDS)) != 0 || (Type & NOTIFY_KINDS) == NOTIFY_KINDS) {
    return false;
  }
  return (Type & NOTIFY_KINDS) == 0 || (Notify != nullptr && NotifyTpl > TPL_APPLICATION && NotifyTpl < TPL_HIGH_LEVEL);
}

UINT64 Later(UINT64 Time, UINT64 Delay) {
  return Time + std::min(Delay, NEVER - Time);
}

// A periodic timer keeps to the moments counted from when it was set. Those that passed while the processor could not
// serve them are left out rather than made up for in a burst: a signal does not count them anyway.
UINT64 FollowingDeadline(const EVENT& Event, UINT64 Now) {
  if (Event.Period == 0) {
    return NEVER;
  }
  const UINT64 Late = Now - Event.Deadline;
  return Later(Event.Deadline + (Late - Late % Event.Period), Event.Period);
}

// Takes the signal when there is one. Otherwise it can queue the wait notification, which runs on the way out.
EFI_STATUS TakeSignal(EFI_EVENT Token, bool Ask) {
  const TplLock Lock{TPL_HIGH_LEVEL};
  EVENT* Event = FindEvent(Token);
  if (Event == nullptr || (Event->Type & EVT_NOTIFY_SIGNAL) != 0) {
    return EFI_INVALID_PARAMETER;
  }
  if (std::exchange(Event->Signalled, false)) {
    return EFI_SUCCESS;
  }
  if (Ask && (Event->Type & EVT_NOTIFY_WAIT) != 0) {
    Enqueue(*Event);
  }
  return EFI_NOT_READY;
}

}  // namespace

void TimerTick() {
  const EFI_TPL Interrupted = RaiseTpl(TPL_HIGH_LEVEL);
  mTicks = mTicks + 1;
  const UINT64 Now = mClock();
  UINT64 Next = NEVER;
  // Every tick looks at every event, so this steps from record to record and leaves out the check of the whole ring
  // with which a range begins. Signalling only queues, and keeps the list as it is.
  const RecordsOf<EVENT> All(mEvents);
  for (EVENT* Event = All.First(); Event != nullptr; Event = All.After(*Event)) {
    if (Event->Deadline <= Now) {
      Event->Deadline = FollowingDeadline(*Event, Now);
      Signal(*Event);
    }
    Next = std::min(Next, Event->Deadline);
  }
  // Before the notifications, which may run for long and set timers of their own.
  mInterruptBy(Next);
  DescendTo(Interrupted);
}

void TimerHardwareSet(TIMER_CLOCK Clock, TIMER_ALARM InterruptBy) {
  mClock = Clock;
  mInterruptBy = InterruptBy;
}

void SignalGroup(const EFI_GUID& Group) {
  const TplLock Lock{TPL_HIGH_LEVEL};
  for (EVENT& Event : RecordsOf<EVENT>(mEvents)) {
    if (Event.Group == Group) {
      SignalAlone(Event);
    }
  }
}

void StopTimers() {
  const TplLock Lock{TPL_HIGH_LEVEL};
  for (EVENT& Event : RecordsOf<EVENT>(mEvents)) {
    Event.Deadline = NEVER;
  }
}

EFI_TPL RaiseTpl(EFI_TPL Level) {
  const EFI_TPL Previous = mLevel;
  if (Level >= TPL_HIGH_LEVEL) {
    InterruptsDisable();
  }
  mLevel = std::max(Previous, Level);
  return Previous;
}

void RestoreTpl(EFI_TPL Level) {
  if (Level < TPL_HIGH_LEVEL) {
    InterruptsDisable();
    DescendTo(Level);
    InterruptsEnable();
  }
}

EFI_STATUS CreateEvent(UINT32 Type, EFI_TPL NotifyTpl, EFI_EVENT_NOTIFY Notify, void* Context, EFI_EVENT* Event) {
  return CreateEventEx(Type, NotifyTpl, Notify, Context, nullptr, Event);
}

EFI_STATUS CreateEventEx(UINT32 Type, EFI_TPL NotifyTpl, EFI_EVENT_NOTIFY Notify, const void* Context,
                         const EFI_GUID* Group, EFI_EVENT* Event) {
  if (Group == nullptr && GroupOfType(Type) != nullptr) {
    Group = GroupOfType(std::exchange(Type, EVT_NOTIFY_SIGNAL));
  }
  if (Event == nullptr || !IsValidEvent(Type, NotifyTpl, Notify)) {
    return EFI_INVALID_PARAMETER;
  }
  auto Record =
      PoolNew<EVENT>(Type, NotifyTpl, Notify, const_cast<void*>(Context), Group != nullptr ? *Group : ZERO_GUID);
  if (!Record) {
    return EFI_OUT_OF_RESOURCES;
  }
  *Event = Record->Token;
  const TplLock Lock{TPL_HIGH_LEVEL};
  ListInsertTail(&mEvents, &Record.release()->Link);
  return EFI_SUCCESS;
}

EFI_STATUS CloseEvent(EFI_EVENT Event) {
  const TplLock Lock{TPL_HIGH_LEVEL};
  const PoolPtr<EVENT> Record{FindEvent(Event)};
  if (!Record) {
    return EFI_INVALID_PARAMETER;
  }
  Dequeue(*Record);
  ListRemoveEntry(&Record->Link);
  return EFI_SUCCESS;
}

EFI_STATUS SignalEvent(EFI_EVENT Event) {
  const TplLock Lock{TPL_HIGH_LEVEL};
  EVENT* Record = FindEvent(Event);
  if (Record == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  Signal(*Record);
  return EFI_SUCCESS;
}

EFI_STATUS CheckEvent(EFI_EVENT Event) {
  const EFI_STATUS Status = TakeSignal(Event, true);
  return Status == EFI_NOT_READY ? TakeSignal(Event, false) : Status;
}

EFI_STATUS WaitForEvent(UINTN Count, const EFI_EVENT* Events, UINTN* Index) {
  if (Count == 0 || Events == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if (mLevel != TPL_APPLICATION) {
    return EFI_UNSUPPORTED;
  }
  for (;;) {
    const UINTN Ticks = mTicks;
    for (UINTN Each = 0; Each < Count; ++Each) {
      if (const EFI_STATUS Status = CheckEvent(Events[Each]); Status != EFI_NOT_READY) {
        if (Index != nullptr) {
          *Index = Each;
        }
        return Status;
      }
    }
    // A timer interrupt that came while the events were looked at may have signalled one of them.
    InterruptsDisable();
    if (mTicks == Ticks) {
      CpuSleepUntilInterrupt();
    } else {
      InterruptsEnable();
    }
  }
}

EFI_STATUS SetTimer(EFI_EVENT Event, EFI_TIMER_DELAY Kind, UINT64 Time) {
  const TplLock Lock{TPL_HIGH_LEVEL};
  EVENT* Record = FindEvent(Event);
  if (Record == nullptr || (Record->Type & EVT_TIMER) == 0 || Kind > TimerRelative) {
    return EFI_INVALID_PARAMETER;
  }
  if (Kind == TimerPeriodic) {
    Time = Time == 0 ? TICK_PERIOD : std::max(Time, SHORTEST_PERIOD);
  }
  Record->Period = Kind == TimerPeriodic ? Time : 0;
  Record->Deadline = Kind == TimerCancel ? NEVER : Later(mClock(), Time);
  if (Record->Deadline != NEVER) {
    mInterruptBy(Record->Deadline);
  }
  return EFI_SUCCESS;
}

}  // namespace Core
