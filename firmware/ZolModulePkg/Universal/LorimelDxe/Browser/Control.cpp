// The members of the control protocol.
#include "LorimelDxe/Browser/Control.h"

#include "LorimelDxe/Browser/Context.h"
#include "LorimelDxe/Browser/Selection.h"
#include "LorimelDxe/Browser/Texts.h"
#include "LorimelDxe/Display/PopUp.h"
#include "LorimelDxe/FormSet/Retained.h"
#include "LorimelDxe/FormSet/Strings.h"
#include "LorimelDxe/Values/Submit.h"

namespace Lorimel {
namespace {

bool gScopeNeverSet = true;

// Asks again for as long as saving fails.
REMINDER_RESULT AskUntilSettled() {
  const PoolString Question = BrowserTextGet(STR_SAVE_REMINDER);
  const PoolString Choices = BrowserTextGet(STR_SAVE_OR_DISCARD);
  while (PopUpAskYesNo(Question.get(), Choices.get(), false) == Answer::Yes) {
    if (!EFI_ERROR(ChangesSubmit(nullptr, nullptr, SCOPE_SYSTEM))) {
      return REMINDER_SAVED;
    }
  }
  ChangesDiscard(nullptr, nullptr, SCOPE_SYSTEM);
  return REMINDER_DISCARDED;
}

}  // namespace

KEY_BINDING* KeyBindingFind(const EFI_INPUT_KEY& Key) {
  return gKeyBindingList.Find([&](const KEY_BINDING& Binding) { return Binding.Key.ScanCode == Key.ScanCode; });
}

EFI_STATUS SetSettingScope(SETTING_SCOPE Scope) {
  if (Scope > SCOPE_SYSTEM) {
    return EFI_INVALID_PARAMETER;
  }
  if (gScopeNeverSet || gKeyBindingList.Empty()) {
    gSettingScope = Scope;
    gScopeNeverSet = false;
  }
  return Scope == gSettingScope ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

EFI_STATUS RegisterBrowserHotKey(const EFI_INPUT_KEY* Key, UINT32 Action, EFI_DEFAULT_ID DefaultId,
                                 const CHAR16* HelpString) {
  if (Key == nullptr || Key->UnicodeChar != 0 || (Action != KEY_ACTION_UNREGISTER && HelpString == nullptr)) {
    return EFI_INVALID_PARAMETER;
  }
  KEY_BINDING* Binding = KeyBindingFind(*Key);
  if (Action == KEY_ACTION_UNREGISTER) {
    if (Binding == nullptr) {
      return EFI_NOT_FOUND;
    }
    ListRemoveEntry(&Binding->ListLinks);
    PoolDeleter{}(Binding);
    return EFI_SUCCESS;
  }

  // Without pool for either, the key stays as it was.
  PoolString Help = PoolStringOfOrNull(HelpString);
  if (!Help) {
    return EFI_OUT_OF_RESOURCES;
  }
  if (Binding == nullptr) {
    Binding = gKeyBindingList.AppendNew();
    if (Binding == nullptr) {
      return EFI_OUT_OF_RESOURCES;
    }
    Binding->Key = *Key;
  }
  Binding->KeyAction = Action;
  Binding->KeyDefaultId = DefaultId;
  Binding->KeyHelpText = std::move(Help);
  return EFI_SUCCESS;
}

void SetExitHandler(BROWSER_EXIT_HANDLER Handler) {
  gExitCallback = Handler;
}

REMINDER_RESULT ConfirmPendingChanges() {
  if (!AnyRetainedChangesPending()) {
    return REMINDER_NOTHING_PENDING;
  }

  // The dialogs need the browser texts, which exist only inside a level of the browser. Outside the browser the push
  // saves nothing, so it needs no pool.
  ASSERT_EFI_ERROR(BrowserContextPush());
  const EFI_STATUS Loaded = LoadBrowserTexts();
  ASSERT_EFI_ERROR(Loaded);
  const REMINDER_RESULT Result = AskUntilSettled();
  FreeBrowserTexts();
  BrowserContextPop();

  if (Result == REMINDER_DISCARDED) {
    gSystemResetNeeded = false;
  }
  return Result;
}

}  // namespace Lorimel
