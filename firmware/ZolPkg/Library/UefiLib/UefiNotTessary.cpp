// The two event groups that are signalled before a boot.
#include <Guid/EventGroup.h>
#include <Library/DebugLib.h>
#include <Library/EventLib.h>

namespace {

// Event groups came with UEFI 2.0.
constexpr UINT32 FIRST_REVISION_WITH_GROUPS = 2 << 16;

EFI_STATUS GroupEventCreate(const EFI_GUID& Group, const CHAR8* Complaint, EFI_TPL NotifyTpl,
                            EFI_EVENT_NOTIFY NotifyFunction, void* NotifyContext, EFI_EVENT* Event) {
  if (gST->Hdr.Revision < FIRST_REVISION_WITH_GROUPS) {
    DEBUG(ERRLVL_ERROR, Complaint);
    ASSERT(false);
    return EFI_UNSUPPORTED;
  }
  return gBS->CreateEventEx(EVT_NOTIFY_SIGNAL, NotifyTpl, NotifyFunction, NotifyContext, &Group, Event);
}

}  // namespace

EFI_STATUS LegacyBootEventCreate(EFI_TPL NotifyTpl, EFI_EVENT_NOTIFY NotifyFunction, void* NotifyContext,
                                 EFI_EVENT* LegacyBootEvent) {
  ASSERT(LegacyBootEvent != nullptr);
  return GroupEventCreate(EFI_EVENT_GROUP_LEGACY_BOOT, "EFI1.1 can't support LegacyBootEvent!", NotifyTpl,
                          NotifyFunction, NotifyContext, LegacyBootEvent);
}

EFI_STATUS ReadyToBootEventCreateEx(EFI_TPL NotifyTpl, EFI_EVENT_NOTIFY NotifyFunction, void* NotifyContext,
                                    EFI_EVENT* ReadyToBootEvent) {
  ASSERT(ReadyToBootEvent != nullptr);
  return GroupEventCreate(EFI_EVENT_GROUP_READY_TO_BOOT, "EFI1.1 can't support ReadyToBootEvent!", NotifyTpl,
                          NotifyFunction, NotifyContext, ReadyToBootEvent);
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
