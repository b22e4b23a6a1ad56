// The two event groups that are signalled before a boot.
#include <Guid/EventGroup.h>
#include <Library/DebugLib.h>
#include <Library/EventLib.h>

namespace {

// Event groups came with UEFI 2.0.
constexpr UINT32 FIRST_REVISION_WITH_GROUPS = 2 << 16;

EFI_STATUS GroupEventCreate(const EFI_GUID& Group, const CHAR8* GroupName, EFI_TPL NotifyTpl,
                            EFI_EVENT_NOTIFY NotifyFunction, void* NotifyContext, EFI_EVENT* Event) {
  if (gST->Hdr.Revision < FIRST_REVISION_WITH_GROUPS) {
    DEBUG(ERRLVL_ERROR, "EFI1.1 can't support %aEvent!", GroupName);
    ASSERT(false);
    return EFI_UNSUPPORTED;
  }
  return gBS->CreateEventEx(EVT_NOTIFY_SIGNAL, NotifyTpl, NotifyFunction, NotifyContext, &Group, Event);
}

}  // namespace

EFI_STATUS LegacyBootEventCreate(EFI_TPL NotifyTpl, EFI_EVENT_NOTIFY NotifyFunction, void* NotifyContext,
                                 EFI_EVENT* LegacyBootEvent) {
  ASSERT(LegacyBootEvent != nullptr);
  return GroupEventCreate(EFI_EVENT_GROUP_LEGACY_BOOT, "LegacyBoot", NotifyTpl, NotifyFunction, NotifyContext,
                          LegacyBootEvent);
}

EFI_STATUS ReadyToBootEventCreateEx(EFI_TPL NotifyTpl, EFI_EVENT_NOTIFY NotifyFunction, void* NotifyContext,
                                    EFI_EVENT* ReadyToBootEvent) {
  ASSERT(ReadyToBootEvent != nullptr);
  return GroupEventCreate(EFI_EVENT_GROUP_READY_TO_BOOT, "ReadyToBoot", NotifyTpl, NotifyFunction, NotifyContext,
                          ReadyToBootEvent);
}

EFI_STATUS ReadyToBootEventCreate(EFI_EVENT* ReadyToBootEvent) {
  return ReadyToBootEventCreateEx(TPL_CALLBACK, EventNotifyNone, nullptr, ReadyToBootEvent);
}

void ReadyToBootSignal() {
  EFI_EVENT Event = nullptr;
  if (!EFI_ERROR(ReadyToBootEventCreate(&Event))) {
    gBS->SignalEvent(Event);
    gBS->CloseEvent(Event);
  }
}
