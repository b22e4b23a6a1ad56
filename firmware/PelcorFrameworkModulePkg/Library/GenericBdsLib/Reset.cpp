// The pending reset and its reminder.

#include <Library/ConsoleLib.h>
#include <Library/GenericBdsLib/Reset.h>
#include <Library/ServiceTables.h>

namespace {

constexpr bool gResetReminderEnabled = true;
bool gResetRequired = false;

}  // namespace

void SetResetPending() {
  gResetRequired = true;
}

bool IsResetPending() {
  return gResetRequired;
}

bool IsResetReminderEnabled() {
  return gResetReminderEnabled;
}

void BdsLibPromptResetIfPending() {
  if (!IsResetReminderEnabled() || !IsResetPending()) {
    return;
  }
  for (EFI_INPUT_KEY Key{}; Key.UnicodeChar != CHAR_CARRIAGE_RETURN;) {
    PopUpBox(EFI_LIGHTGRAY | EFI_BACKGROUND_BLUE, &Key,
             {u"Configuration changed. Reset to apply it Now.", u"Press ENTER to reset"});
  }
  gRT->ResetSystem(EfiResetCold, EFI_SUCCESS, 0, nullptr);
}
