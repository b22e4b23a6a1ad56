// Waiting for a key, second by second, under a progress bar.

#include "Halvane/Pages/Countdown.h"

#include <Library/DebugLib.h>
#include <Library/EventLib.h>
#include <Protocol/SimpleTextInput.h>

#include "Halvane/ProgressBar.h"
#include "Halvane/Settings.h"
#include "Halvane/String.h"

namespace Halvane {
namespace {

void DrawCountdown(const PoolString& Title, UINTN Progress) {
  if (!PcdLogoOnlyScreen && Title) {
    DrawProgressBar(PIXEL_WHITE, PIXEL_BLACK, Title.get(), PIXEL_WHITE, Progress, 0);
  }
}

EFI_STATUS JudgeKey() {
  if (PcdDeferredConsoleInput) {
    return EFI_SUCCESS;
  }
  EFI_INPUT_KEY Key{};
  RETURN_IF_ERROR(gST->ConIn->ReadKeyStroke(gST->ConIn, &Key));
  return Key.UnicodeChar == CHAR_CARRIAGE_RETURN ? EFI_TIMEOUT : EFI_SUCCESS;
}

}  // namespace

EFI_STATUS WaitEventOrTimeout(EFI_EVENT Event, UINT64 Timeout) {
  UINTN Index = 0;
  if (Timeout == 0) {
    const EFI_STATUS Status = gBS->WaitForEvent(1, &Event, &Index);
    ASSERT_EFI_ERROR(Status);
    return Status;
  }
  OwnedEvent Timer;
  RETURN_IF_ERROR(gBS->CreateEvent(EVT_TIMER, TPL_APPLICATION, nullptr, nullptr, OutPtr{Timer}));
  gBS->SetTimer(Timer.get(), TimerRelative, Timeout);
  const EFI_EVENT Events[] = {Event, Timer.get()};
  RETURN_IF_ERROR(gBS->WaitForEvent(std::size(Events), Events, &Index));
  return Events[Index] == Timer.get() ? EFI_TIMEOUT : EFI_SUCCESS;
}

EFI_STATUS RunBootCountdown(UINT16 Seconds) {
  if (Seconds == 0) {
    return EFI_TIMEOUT;
  }
  DEBUG(ERRLVL_INFO, "\n\nStart showing progress bar... Press any key to stop it! ...Zzz....\n");
  const PoolString Title = LookupBdsString(STR_START_BOOT_OPTION);
  DrawCountdown(Title, 0);
  for (UINTN Passed = 0; Passed < Seconds; ++Passed) {
    DEBUG(ERRLVL_INFO, "Showing progress bar...Remaining %d second!\n", Seconds - Passed);
    if (WaitEventOrTimeout(gST->ConIn->WaitForKey, TIMER_SECOND) != EFI_TIMEOUT) {
      return JudgeKey();
    }
    DrawCountdown(Title, (Passed + 1) * PROGRESS_DONE / Seconds);
  }
  return EFI_TIMEOUT;
}

}  // namespace Halvane
