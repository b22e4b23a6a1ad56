// What all sources of key strokes do alike.
#include "Console/Text/KeySource.h"

namespace Console {
namespace {

constexpr UINT64 POLL_PERIOD = 20 * TIMER_MILLISECOND;

// Takes either protocol or an event's context. The cast adjusts a protocol pointer to its place in
// the object, but cannot do so for a void pointer, so a context must have been a KeySource
// pointer.
KeySource& SourceOf(auto* This) {
  return *static_cast<KeySource*>(This);
}

// A terminal knows of no modifiers, so its keys match whichever are asked for.
bool Matches(const EFI_KEY_DATA& Wanted, const EFI_KEY_DATA& Stroke) {
  // Zero on either side agrees with anything; otherwise the states must be equal, so left control
  // does not match right control.
  const auto Agree = [](UINT32 Left, UINT32 Right) { return Left == 0 || Right == 0 || Left == Right; };
  return Wanted.Key == Stroke.Key && Agree(Wanted.KeyState.KeyShiftState, Stroke.KeyState.KeyShiftState) &&
         Agree(Wanted.KeyState.KeyToggleState, Stroke.KeyState.KeyToggleState);
}

}  // namespace

KeySource::KeySource()
    : EFI_SIMPLE_TEXT_INPUT_PROTOCOL{
          .Reset = [](auto* This, BOOLEAN) { return SourceOf(This).Flush(); },
          .ReadKeyStroke = [](auto* This, auto... Rest) { return SourceOf(This).ReadBasic(Rest...); },
          .WaitForKey = nullptr},
      EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL{
          .Reset = [](auto* This, BOOLEAN) { return SourceOf(This).Flush(); },
          .ReadKeyStrokeEx = [](auto* This, auto... Rest) { return SourceOf(This).Read(Rest...); },
          .WaitForKeyEx = nullptr,
          .SetState = [](auto* This, auto... Rest) { return SourceOf(This).ChangeToggles(Rest...); },
          .RegisterKeyNotify = [](auto* This, auto... Rest) { return SourceOf(This).Register(Rest...); },
          .UnregisterKeyNotify = [](auto* This, auto... Rest) { return SourceOf(This).Unregister(Rest...); }} {}

// Both protocols share one wait event, which is null until this has run. The timer is created
// idle, and Register starts it.
EFI_STATUS KeySource::CreateEvents() {
  RETURN_IF_ERROR(gBS->CreateEvent(
      EVT_NOTIFY_WAIT, TPL_NOTIFY, [](EFI_EVENT Event, void* Self) { SourceOf(Self).SignalIfReady(Event); }, this,
      OutPtr{KeyEvent}));
  WaitForKey = KeyEvent.get();
  WaitForKeyEx = KeyEvent.get();
  return gBS->CreateEvent(
      EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, [](EFI_EVENT, void* Self) { SourceOf(Self).Poll(); }, this,
      OutPtr{PollTimer});
}

// With a full queue the rest waits in the device.
void KeySource::Poll() {
  // The timer, the wait event and the readers all change the queue, so none may interrupt another
  // halfway.
  const TplGuard Guard{TPL_NOTIFY};
  while (Queued < Queue.size()) {
    const std::optional<EFI_KEY_DATA> Stroke = Receive();
    if (!Stroke) {
      return;
    }
    // With Oldest at 30 and 3 strokes queued, the new one goes to slot 33 % 32 = 1. It is counted
    // before Notify runs, so the queue is consistent by then.
    Queue[(Oldest + Queued++) % Queue.size()] = *Stroke;
    Notify(*Stroke);
  }
}

// A function hears of a stroke once, however many of its registrations match.
void KeySource::Notify(const EFI_KEY_DATA& Stroke) const {
  for (UINTN Index = 0; Index < Notifications.size(); ++Index) {
    const EFI_KEY_NOTIFY_FUNCTION Function = Notifications[Index]->Function;
    // Looks for the first matching entry with the same function, and calls only from that one. If
    // entries 0 and 2 both match with one function, entry 2 finds entry 0 and stays silent.
    const auto* First = std::ranges::find_if(
        Notifications, [&](const auto& Entry) { return Entry->Function == Function && Matches(Entry->Key, Stroke); });
    if (First == &Notifications[Index]) {
      Function(&Stroke);
    }
  }
}

void KeySource::SignalIfReady(EFI_EVENT Event) {
  Poll();
  if (HasKey()) {
    gBS->SignalEvent(Event);
  } else {
    Awaited();
  }
}

EFI_STATUS KeySource::Flush() {
  const TplGuard Guard{TPL_NOTIFY};
  // Strokes taken from the device here are dropped too, but the registered functions still hear of
  // them.
  Poll();
  // Oldest may stay where it is, since an empty queue can start at any slot.
  Queued = 0;
  return EFI_SUCCESS;
}

EFI_STATUS KeySource::Read(EFI_KEY_DATA* Stroke) {
  if (Stroke == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  const TplGuard Guard{TPL_NOTIFY};
  // Both protocols read from this one queue, so a stroke read through one is gone for the other.
  Poll();
  if (!HasKey()) {
    return EFI_NOT_READY;
  }
  *Stroke = Queue[Oldest];
  Oldest = (Oldest + 1) % Queue.size();
  --Queued;
  return EFI_SUCCESS;
}

// Without a shift state, a letter under the control key can only be told as its control character.
EFI_STATUS KeySource::ReadBasic(EFI_INPUT_KEY* Key) {
  if (Key == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  EFI_KEY_DATA Stroke;
  RETURN_IF_ERROR(Read(&Stroke));
  *Key = Stroke.Key;
  // Setting this bit turns capitals into small letters: 'C' becomes 'c', and with control held the
  // result is 3. A character that is already a control character falls outside the range and is
  // kept.
  const CHAR16 Letter = Key->UnicodeChar | 0x20;
  if ((Stroke.KeyState.KeyShiftState & (EFI_LEFT_CONTROL_PRESSED | EFI_RIGHT_CONTROL_PRESSED)) != 0 && Letter >= u'a' &&
      Letter <= u'z') {
    Key->UnicodeChar = Letter - u'a' + 1;
  }
  return EFI_SUCCESS;
}

EFI_STATUS KeySource::ChangeToggles(const EFI_KEY_TOGGLE_STATE* Toggles) {
  if (Toggles == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  // Without the valid bit the request is refused before it reaches the device's SetToggles.
  return (*Toggles & EFI_TOGGLE_STATE_VALID) != 0 ? SetToggles(*Toggles) : EFI_UNSUPPORTED;
}

EFI_STATUS KeySource::Register(const EFI_KEY_DATA* Key, EFI_KEY_NOTIFY_FUNCTION Function, void** Handle) {
  if (Key == nullptr || Function == nullptr || Handle == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  const TplGuard Guard{TPL_NOTIFY};
  // Each entry has its own allocation, so its address can serve as the handle even when the list
  // moves its elements.
  PoolPtr<NOTIFICATION> Entry = PoolNew<NOTIFICATION>(*Key, Function);
  if (!Entry || !Notifications.Append(std::move(Entry))) {
    return EFI_OUT_OF_RESOURCES;
  }
  *Handle = Notifications.back().get();
  return gBS->SetTimer(PollTimer.get(), TimerPeriodic, POLL_PERIOD);
}

EFI_STATUS KeySource::Unregister(void* Handle) {
  const TplGuard Guard{TPL_NOTIFY};
  const UINTN Before = Notifications.size();
  // The handle is only compared and never followed, so an unknown one just leaves the size
  // unchanged.
  Notifications.RemoveIf([&](const auto& Entry) { return Entry.get() == Handle; });
  if (Notifications.size() == Before) {
    return EFI_INVALID_PARAMETER;
  }
  // The timer stops with the last registration, and the device is again read only on request.
  return Notifications.empty() ? gBS->SetTimer(PollTimer.get(), TimerCancel, 0) : EFI_SUCCESS;
}

}  // namespace Console
