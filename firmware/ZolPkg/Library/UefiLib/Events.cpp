// Priority levels, timers and protocol notifications.
#include <Library/DebugLib.h>
#include <Library/EventLib.h>

EFI_TPL CurrentTplGet() {
  const EFI_TPL Level = gBS->RaiseTPL(TPL_HIGH_LEVEL);
  gBS->RestoreTPL(Level);
  return Level;
}

OwnedEvent TimerEventCreate(EFI_TIMER_DELAY Kind, UINT64 Time) {
  EFI_EVENT Event = nullptr;
  if (EFI_ERROR(gBS->CreateEvent(EVT_TIMER, 0, nullptr, nullptr, &Event))) {
    return nullptr;
  }
  OwnedEvent Timer{Event};
  return EFI_ERROR(gBS->SetTimer(Event, Kind, Time)) ? nullptr : std::move(Timer);
}

void EventNotifyNone(EFI_EVENT /*Event*/, void* /*Context*/) {}

EFI_EVENT ProtocolNotifyEventCreate(const EFI_GUID* ProtocolGuid, EFI_TPL NotifyTpl, EFI_EVENT_NOTIFY NotifyFunction,
                                    void* NotifyContext, void** Registration) {
  ASSERT(ProtocolGuid != nullptr);
  ASSERT(NotifyFunction != nullptr);
  ASSERT(Registration != nullptr);

  EFI_EVENT Event = nullptr;
  ASSERT_EFI_ERROR(gBS->CreateEvent(EVT_NOTIFY_SIGNAL, NotifyTpl, NotifyFunction, NotifyContext, &Event));
  ASSERT_EFI_ERROR(gBS->RegisterProtocolNotify(ProtocolGuid, Event, Registration));
  gBS->SignalEvent(Event);
  return Event;
}
