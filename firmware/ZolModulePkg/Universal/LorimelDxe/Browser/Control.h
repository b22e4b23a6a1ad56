// The browser's side of its control protocol: hot keys, their scope, the exit hook and the save reminder.
#pragma once

#include "LorimelDxe/FormSet/RecordList.h"

#include <Library/MemoryAllocationLib.h>
#include <Protocol/FormBrowserControl.h>

namespace Lorimel {

struct KEY_BINDING {
  static constexpr UINTN SIGNATURE = Signature32("BHKS");
  UINTN Signature = SIGNATURE;
  LIST_NODE ListLinks{};

  EFI_INPUT_KEY Key{};
  UINT32 KeyAction = 0;
  EFI_DEFAULT_ID KeyDefaultId = 0;
  PoolString KeyHelpText;
};

// In the order of registration, which is also that of the footer.
inline constinit RecordList<KEY_BINDING> gKeyBindingList;
inline SETTING_SCOPE gSettingScope = SCOPE_FORMSET;
inline BROWSER_EXIT_HANDLER gExitCallback = nullptr;

// The binding of the key's scan code, or null.
KEY_BINDING* KeyBindingFind(const EFI_INPUT_KEY& Key);

EFI_STATUS SetSettingScope(SETTING_SCOPE Scope);
EFI_STATUS RegisterBrowserHotKey(const EFI_INPUT_KEY* Key, UINT32 Action, EFI_DEFAULT_ID DefaultId,
                                 const CHAR16* HelpString);
void SetExitHandler(BROWSER_EXIT_HANDLER Handler);
REMINDER_RESULT ConfirmPendingChanges();

}  // namespace Lorimel
