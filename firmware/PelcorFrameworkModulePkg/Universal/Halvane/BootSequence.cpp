// The boot loop.

#include "Halvane/BootSequence.h"

#include <Library/ByteReader.h>
#include <Library/GenericBdsLib/Boot.h>
#include <Library/GenericBdsLib/Enumerate.h>
#include <Library/PlatformBdsLib.h>

#include "Halvane/FrontPage.h"
#include "Halvane/Settings.h"
#include "Halvane/String.h"

namespace Halvane {
namespace {

constexpr EFI_GUID CONIN_CONNECT_EVENT_GROUP_GUID = "DB4E8151-57ED-4BED-8833-6751B5D1A8D7"_guid;

std::optional<UINT16> gPendingBootNext;

// The event is only ever signalled for the sake of its group's other members.
void ConInConnectNotifyStub(EFI_EVENT /*Event*/, void* /*Context*/) {}

// Null unless console input waits to be asked for.
EFI_EVENT CreateConInConnectEvent() {
  EFI_EVENT Event = nullptr;
  const bool Created =
      PcdDeferredConsoleInput && !EFI_ERROR(gBS->CreateEventEx(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, ConInConnectNotifyStub,
                                                               nullptr, &CONIN_CONNECT_EVENT_GROUP_GUID, &Event));
  return Created ? Event : nullptr;
}

}  // namespace

EFI_STATUS BootAndReport(BDS_OPTION_RECORD& Option) {
  UINTN ExitDataSize = 0;
  CHAR16* ExitData = nullptr;
  const EFI_STATUS Status = BdsLibBootOption(Option, &ExitDataSize, &ExitData);
  if (EFI_ERROR(Status)) {
    Option.StatusText = LookupBdsString(STR_BOOT_FAILED);
    PlatformBdsBootFail(Option, Status, ExitData, ExitDataSize);
  } else {
    Option.StatusText = LookupBdsString(STR_BOOT_SUCCEEDED);
    PlatformBdsBootSuccess(Option);
  }
  return Status;
}

void RememberBootNext() {
  const PoolBuffer Value = BdsLibReadVariable(BOOT_NEXT_VARIABLE);
  gPendingBootNext = ReadAt<UINT16>(Value.View());
  if (Value && !gPendingBootNext) {
    VariableDelete(BOOT_NEXT_VARIABLE);
  }
}

BootSequence::BootSequence() {
  if (gPendingBootNext) {
    VariableDelete(BOOT_NEXT_VARIABLE);
    BootNextOption = BdsLibLoadOptionToRecord(Options, BootOptionName(*gPendingBootNext));
  }
  BdsLibLoadOptionsFromOrder(Options, BOOT_ORDER_VARIABLE);
  if (IsListEmpty(&Options)) {
    BdsLibEnumerateBootOptions(Options);
  }
}

void BootSequence::RunPass() {
  for (BDS_OPTION_RECORD& Option : OptionsOf(Options)) {
    if (!Option.IsActive()) {
      continue;
    }
    ConnectBootOption(Option);
    SwitchConsoleMode(/*SetupMode=*/false);
    if (!EFI_ERROR(BootAndReport(Option))) {
      return;
    }
  }
  BootNextOption = nullptr;
}

void BootSequence::Reload() {
  // The old records are not freed: an image that stayed resident still points at its load options.
  ListInit(&Options);
  if (BootNextOption != nullptr) {
    ListInsertTail(&Options, &BootNextOption->ListLinks);
  }
  BdsLibLoadOptionsFromOrder(Options, BOOT_ORDER_VARIABLE);
}

void RunBootSequence() {
  EFI_EVENT ConInWanted = CreateConInConnectEvent();
  for (BootSequence Sequence;; Sequence.Reload()) {
    Sequence.RunPass();
    if (ConInWanted != nullptr) {
      gBS->SignalEvent(ConInWanted);
    }
    EnterSetupMenus(SETUP_NO_COUNTDOWN, /*AllConnected=*/false);
  }
}

}  // namespace Halvane
