// Priority levels, owned events, protocol notifications and the event groups of a boot.
#pragma once

#include <Library/ServiceTables.h>

#include <memory>

// Holds the priority at a level until the scope ends.
class [[nodiscard]] TplGuard {
 public:
  explicit TplGuard(EFI_TPL Level) : Previous{gBS->RaiseTPL(Level)} {}
  TplGuard(const TplGuard&) = delete;
  TplGuard& operator=(const TplGuard&) = delete;
  ~TplGuard() { gBS->RestoreTPL(Previous); }

 private:
  EFI_TPL Previous;
};

EFI_TPL CurrentTplGet();

struct EventCloser {
  void operator()(EFI_EVENT Event) const { gBS->CloseEvent(Event); }
};

// `gBS->CreateEvent(..., OutPtr{Event})` fills one.
using OwnedEvent = std::unique_ptr<void, EventCloser>;

// A running timer to wait for or to poll; null on failure.
OwnedEvent TimerEventCreate(EFI_TIMER_DELAY Kind, UINT64 Time);

void EventNotifyNone(EFI_EVENT Event, void* Context);

// The function also runs once straight away, for the interfaces that are already installed.
EFI_EVENT ProtocolNotifyEventCreate(const EFI_GUID* ProtocolGuid, EFI_TPL NotifyTpl, EFI_EVENT_NOTIFY NotifyFunction,
                                    void* NotifyContext, void** Registration);

EFI_STATUS LegacyBootEventCreate(EFI_TPL NotifyTpl, EFI_EVENT_NOTIFY NotifyFunction, void* NotifyContext,
                                 EFI_EVENT* LegacyBootEvent);
EFI_STATUS ReadyToBootEventCreateEx(EFI_TPL NotifyTpl, EFI_EVENT_NOTIFY NotifyFunction, void* NotifyContext,
                                    EFI_EVENT* ReadyToBootEvent);
EFI_STATUS ReadyToBootEventCreate(EFI_EVENT* ReadyToBootEvent);
void ReadyToBootSignal();
