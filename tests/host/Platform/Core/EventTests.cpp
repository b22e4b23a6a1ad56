// Priority levels, events, timers and the watchdog.
#include <Library/EventLib.h>

#include <array>
#include <list>
#include <optional>
#include <random>

#include "Host/Machine.h"
#include "Support/HostCore.h"

namespace {

// Exercises event services against a virtual clock that moves through AdvanceTime, stalls and
// waits, so moments can be compared exactly. Times are in units of 100 ns, as SetTimer takes them.
// The fixture turns any callable into an event's notification and keeps it alive, while Order
// collects the letters of those that have run. The tests go from single rules of priority and
// waiting to a random run checked against a model, and end with the watchdog.
constexpr EFI_GUID GROUP = "0A0A0A0A-0000-0000-0000-000000000001"_guid;

class Events : public CoreTest {
 protected:
  using Action = std::function<void(EFI_EVENT)>;

  // Stores the callable in Actions and passes its address as the event's context. The lambda
  // handed to the service captures nothing, because the service takes a plain function pointer.
  EFI_EVENT Make(UINT32 Type, EFI_TPL Level, Action Notify, const EFI_GUID* Group = nullptr) {
    EFI_EVENT Event = nullptr;
    const auto Call = [](EFI_EVENT Self, void* Context) { (*static_cast<Action*>(Context))(Self); };
    EXPECT_EQ(gBS->CreateEventEx(Type, Level, Call, &Actions.emplace_back(Notify), Group, &Event), EFI_SUCCESS);
    return Event;
  }

  Action Log(char Name) {
    return [this, Name](EFI_EVENT) { Order += Name; };
  }

  // A list, because adding an element must not move the others: events hold their addresses.
  // Entries stay after their event closes, so a notification may close its own event and still
  // finish.
  std::list<Action> Actions;
  std::string Order;
};

TEST_F(Events, NotificationsWaitForTheLevelToFallAndRunHighestFirstAndOnce) {
  EFI_EVENT Member = Make(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, Log('a'), &GROUP);
  Make(EVT_NOTIFY_SIGNAL, TPL_NOTIFY, Log('B'), &GROUP);
  Make(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, Log('c'), &GROUP);
  EFI_EVENT Closed = Make(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, Log('x'), &GROUP);
  {
    // Signalling one member signals the group, and a second signal before the notification runs
    // adds nothing. Leaving the inner block falls to TPL_CALLBACK, which lets "B" run but not the
    // members at that same level. Closing "x" while it is queued withdraws it, so leaving the
    // outer block adds just "ac".
    const TplGuard Callback{TPL_CALLBACK};
    {
      const TplGuard Notify{TPL_NOTIFY};
      gBS->SignalEvent(Member);
      gBS->SignalEvent(Member);
      EXPECT_EQ(Order, "");
    }
    EXPECT_EQ(Order, "B");
    gBS->CloseEvent(Closed);
  }
  EXPECT_EQ(Order, "Bac");
  EXPECT_EQ(gBS->SignalEvent(Closed), EFI_INVALID_PARAMETER);
}

TEST_F(Events, WaitingSleepsUntilTheFirstTimerWhichIsNeverEarly) {
  AdvanceTime(7 * TIMER_MILLISECOND);
  // Added to the current 7 ms, this delay exceeds 64 bits. It must not wrap round into a moment
  // that has already passed.
  const OwnedEvent Late = TimerEventCreate(TimerRelative, MAX_UINT64);
  const OwnedEvent Soon = TimerEventCreate(TimerRelative, 300 * TIMER_MILLISECOND);
  const EFI_EVENT Both[] = {Late.get(), Soon.get()};
  UINTN Index = 0;
  ASSERT_EQ(gBS->WaitForEvent(2, Both, &Index), EFI_SUCCESS);
  EXPECT_EQ(Index, 1);
  // 7 ms plus 300 ms: the clock stands exactly at the timer's moment, although that lies between
  // two ticks.
  EXPECT_EQ(VirtualTime(), 307 * TIMER_MILLISECOND);
  // The wait consumed the signal.
  EXPECT_EQ(gBS->CheckEvent(Soon.get()), EFI_NOT_READY);

  // Waiting is allowed at application level alone, so any raised level is refused.
  const TplGuard Raised{TPL_CALLBACK};
  EXPECT_EQ(gBS->WaitForEvent(2, Both, &Index), EFI_UNSUPPORTED);
}

// Ticks come every 10 ms. A wait, or a loop that checks the event as it stalls, ends at its timer's moment, within a
// millisecond, wherever that falls between ticks.
TEST_F(Events, AWaitOnATimerEndsAtItsMomentNotAtTheNextTick) {
  struct CASE {
    UINT64 SinceTick;
    UINT64 Time;
  };
  constexpr UINT64 MS = TIMER_MILLISECOND;
  for (const auto [SinceTick, Time] : {CASE{3 * MS, 10},
                                       {3 * MS, 0},
                                       {0, 0},
                                       {0, 1},
                                       {3 * MS, 7 * MS},
                                       {3 * MS, 7 * MS + 1},
                                       {9 * MS, 11 * MS},
                                       {100, 10 * MS},
                                       {3 * MS, 10 * MS},
                                       {3 * MS, 1'000 * MS}}) {
    for (const bool Polled : {false, true}) {
      // Goes to the next tick and then SinceTick beyond it. From 34 ms with SinceTick at 3 ms, the
      // step is 10 - 4 + 3 = 9 ms, which ends at 43 ms.
      AdvanceTime(10 * MS - VirtualTime() % (10 * MS) + SinceTick);
      const UINT64 Start = VirtualTime();
      const OwnedEvent Timer = TimerEventCreate(TimerRelative, Time);
      const EFI_EVENT Waited = Timer.get();
      UINTN Index = 0;
      if (Polled) {
        while (gBS->CheckEvent(Waited) == EFI_NOT_READY) {
          gBS->Stall(1);
        }
      } else {
        ASSERT_EQ(gBS->WaitForEvent(1, &Waited, &Index), EFI_SUCCESS);
      }
      EXPECT_GE(VirtualTime() - Start, Time) << SinceTick << " + " << Time << (Polled ? ", polled" : "");
      // For a delay of 0 set 3 ms after a tick, an end at the next tick would be 7 ms late and
      // fail here.
      EXPECT_LT(VirtualTime() - Start, Time + MS) << SinceTick << " + " << Time << (Polled ? ", polled" : "");
    }
  }
}

// As a network driver's start-up does.
TEST_F(Events, HundredsOfWaitsOnAMicrosecondTimerTakeAboutTheirTime) {
  constexpr UINT64 MICROSECOND = 10;
  constexpr UINTN WAITS = 400;
  const OwnedEvent Timer = TimerEventCreate(TimerCancel, 0);
  const EFI_EVENT Waited = Timer.get();
  const UINT64 Start = VirtualTime();
  for (UINTN Each = 0; Each < WAITS; ++Each) {
    const UINT64 Before = VirtualTime();
    ASSERT_EQ(gBS->SetTimer(Waited, TimerRelative, MICROSECOND), EFI_SUCCESS);
    UINTN Index = 0;
    ASSERT_EQ(gBS->WaitForEvent(1, &Waited, &Index), EFI_SUCCESS);
    ASSERT_GE(VirtualTime() - Before, MICROSECOND);
  }
  // The limit is 2 * 400 * 10 units, or 0.8 ms. Were each wait to last until a 10 ms tick, the
  // loop would take about 4 s.
  EXPECT_LT(VirtualTime() - Start, 2 * WAITS * MICROSECOND);
}

// The interrupt comes while the wait asks the other event, after the timer was found not yet due.
TEST_F(Events, ATimerThatFiresWhileAWaitLooksAtItsEventsEndsItAtOnce) {
  const OwnedEvent Timer = TimerEventCreate(TimerRelative, 10);
  // The timer is due after 1 microsecond and this notification stalls for 5, so the timer fires
  // after the wait has passed it over. The wait must look again before it sleeps.
  EFI_EVENT Busy = Make(EVT_NOTIFY_WAIT, TPL_NOTIFY, [](EFI_EVENT) { gBS->Stall(5); });
  const EFI_EVENT Both[] = {Timer.get(), Busy};
  const UINT64 Start = VirtualTime();
  UINTN Index = 0;
  ASSERT_EQ(gBS->WaitForEvent(2, Both, &Index), EFI_SUCCESS);
  EXPECT_EQ(Index, 0);
  EXPECT_LT(VirtualTime() - Start, TIMER_MILLISECOND);
}

// Timers whose notifications set, cancel, close and make timers at random, against a model of when each is due. All
// that fall due at one interrupt are signalled together; their notifications run by falling level, and within a level
// in the order the events were made.
TEST_F(Events, TimersThatNotificationsStirFireAtTheirMomentsAndInOrder) {
  constexpr UINT64 MS = TIMER_MILLISECOND;
  constexpr UINT64 DELAYS[] = {0, 1, 10, 9 * MS, 10 * MS, 10 * MS + 1, 25 * MS, 300 * MS};
  constexpr UINT64 PERIODS[] = {MS, 10 * MS, 15 * MS, 25 * MS};
  constexpr UINT64 STEPS[] = {1, 10, 3 * MS, 10 * MS, 40 * MS};
  constexpr EFI_TPL LEVELS[] = {TPL_CALLBACK, TPL_NOTIFY};
  // The model of one timer. Due is MAX_UINT64 while it is not set, Period is 0 for a single shot,
  // and Signalled means that it fell due but its notification has yet to run.
  struct TIMER {
    EFI_EVENT Event;
    EFI_TPL Level;
    UINTN Made;
    UINT64 Due = MAX_UINT64;
    UINT64 Period = 0;
    bool Signalled = false;
  };
  // A fixed seed makes a failing run repeatable.
  std::mt19937 Random{27};
  const auto Pick = [&](const auto& Table) { return Table[Random() % std::size(Table)]; };
  std::array<TIMER, 6> Timers{};
  UINTN Made = 0;
  UINT64 Interrupt = MAX_UINT64;
  std::optional<std::pair<EFI_TPL, UINTN>> Last;  // The level and making of the notification that ran last.

  // Declared ahead of its body because Stir calls Open, whose events in turn call Fired and Stir.
  std::function<void(TIMER&)> Open;
  const auto Stir = [&] {
    TIMER& Timer = Timers[Random() % Timers.size()];
    const UINT64 Now = VirtualTime();
    switch (Random() % 4) {
      case 0: Timer.Period = 0, Timer.Due = Now + Pick(DELAYS); break;
      case 1: Timer.Period = Pick(PERIODS), Timer.Due = Now + Timer.Period; break;
      case 2: Timer.Due = MAX_UINT64; break;
      // Closing drops a queued notification, so Open also resets the slot's Signalled. The other
      // cases leave that flag alone: setting or cancelling a timer does not recall a notification
      // already queued.
      default: gBS->CloseEvent(Timer.Event), Open(Timer); return;
    }
    // Due is tested first, because a cancelled timer keeps its old Period.
    const EFI_TIMER_DELAY Kind = Timer.Due == MAX_UINT64 ? TimerCancel
                                 : Timer.Period != 0     ? TimerPeriodic
                                                         : TimerRelative;
    ASSERT_EQ(gBS->SetTimer(Timer.Event, Kind, Timer.Due == MAX_UINT64 ? 0 : Timer.Due - Now), EFI_SUCCESS);
  };
  const auto Fired = [&](TIMER& Timer) {
    const UINT64 Now = VirtualTime();
    // The clock stands still while notifications run, so a new moment means a new interrupt. The
    // first notification to see it marks everything that is due, and the rest are checked against
    // those marks. A timer set with delay 0 from a notification therefore may not fire at the same
    // moment.
    if (Now != Interrupt) {
      Interrupt = Now;
      Last.reset();
      for (TIMER& Each : Timers) {
        if (Each.Due <= Now) {
          EXPECT_LT(Now, Each.Due + MS) << "late";
          Each.Signalled = true;
          // Counts on from the due moment rather than from Now, so that lateness does not add up
          // over the periods.
          Each.Due = Each.Period == 0 ? MAX_UINT64 : Each.Due + Each.Period;
        }
      }
    }
    EXPECT_TRUE(std::exchange(Timer.Signalled, false)) << "early";
    if (Last) {
      const auto [LastLevel, LastMade] = *Last;
      // Restarted at each interrupt: the level may fall, and within one level the creation number
      // must rise.
      EXPECT_TRUE(Timer.Level < LastLevel || (Timer.Level == LastLevel && Timer.Made > LastMade)) << "order";
    }
    Last = {Timer.Level, Timer.Made};
    if (Random() % 2 == 0) {
      Stir();
    }
  };
  Open = [&](TIMER& Timer) {
    Timer = {.Level = Pick(LEVELS), .Made = Made++};
    // The notification refers to the slot in Timers, which never moves, so it finds the current
    // model even after the slot was reopened.
    Timer.Event = Make(EVT_TIMER | EVT_NOTIFY_SIGNAL, Timer.Level, [&](EFI_EVENT) { Fired(Timer); });
  };

  for (TIMER& Timer : Timers) {
    Open(Timer);
  }
  for (int Step = 0; Step < 3000 && !HasFailure(); ++Step) {
    Stir();
    AdvanceTime(Pick(STEPS));
    for (const TIMER& Timer : Timers) {
      // AdvanceTime has returned, so no notification may still be outstanding.
      EXPECT_FALSE(Timer.Signalled) << "lost";
      // MAX_UINT64 is tested apart because adding MS to it would overflow.
      EXPECT_TRUE(Timer.Due == MAX_UINT64 || Timer.Due + MS > VirtualTime()) << "missed";
    }
  }
}

TEST_F(Events, AWaitNotificationIsAskedUntilItSignals) {
  int Asked = 0;
  // The service runs such a notification whenever it checks the event. The first two rounds leave
  // it unsignalled, and the third ends the wait.
  EFI_EVENT Key = Make(EVT_NOTIFY_WAIT, TPL_NOTIFY, [&](EFI_EVENT Self) {
    if (++Asked == 3) {
      gBS->SignalEvent(Self);
    }
  });
  UINTN Index = 0;
  EXPECT_EQ(gBS->WaitForEvent(1, &Key, &Index), EFI_SUCCESS);
  EXPECT_EQ(Asked, 3);
}

TEST_F(Events, APeriodicTimerKeepsItsRateAndCanCloseItself) {
  int Fired = 0;
  UINT64 Last = 0;
  EFI_EVENT Timer = Make(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, [&](EFI_EVENT Self) {
    Last = VirtualTime();
    if (++Fired == 50) {
      gBS->CloseEvent(Self);
    }
  });
  AdvanceTime(3 * TIMER_MILLISECOND);
  gBS->SetTimer(Timer, TimerPeriodic, 25 * TIMER_MILLISECOND);
  AdvanceTime(1027 * TIMER_MILLISECOND);
  // Set at 3 ms, it fires at 28, 53 and so on. By 1030 ms that makes 41 times, the last at 1028.
  EXPECT_EQ(Fired, 41);
  AdvanceTime(TIMER_SECOND);
  EXPECT_EQ(Fired, 50);
  // The fiftieth is due at 3 + 50 * 25 = 1253 ms, so the allowed lateness is under 1 ms in total,
  // not for each period. Having closed itself there, the timer stays silent for the rest of the
  // second.
  EXPECT_GE(Last, 1253 * TIMER_MILLISECOND);
  EXPECT_LT(Last, 1254 * TIMER_MILLISECOND);
}

TEST_F(Events, TheWatchdogResetsUnlessCancelled) {
  // Stands in for a real reset: Host::Stop ends the run, and RunUntilStop then returns true.
  gRT->ResetSystem = [](EFI_RESET_TYPE, EFI_STATUS, UINTN, const void*) { Host::Stop(); };
  const auto Resets = [](UINT64 Seconds) { return Host::RunUntilStop([=] { AdvanceTime(Seconds * TIMER_SECOND); }); };
  gBS->SetWatchdogTimer(5, 0, 0, nullptr);
  EXPECT_FALSE(Resets(4));
  // A timeout of 0 cancels the countdown, of which 4 of 5 seconds had passed.
  gBS->SetWatchdogTimer(0, 0, 0, nullptr);
  EXPECT_FALSE(Resets(10));
  gBS->SetWatchdogTimer(5, 0, 0, nullptr);
  EXPECT_TRUE(Resets(6));
}

}  // namespace
