// The browser's own texts.
#pragma once

#include <Library/HiiStringTable.h>
#include <Library/MemoryAllocationLib.h>
#include <Uefi/Types.h>

namespace Lorimel {

inline constexpr EFI_GUID BROWSER_STRING_PACKAGE_GUID = "AB368524-B60C-495B-A009-12E85B1AEA32"_guid;

enum BROWSER_STRING_ID : EFI_STRING_ID {
  STR_HOT_KEY_DEFAULTS = HII_LANGUAGE_NAME_ID + 1,
  STR_HOT_KEY_SAVE,
  STR_ENTER_SELECT,
  STR_ENTER_COMMIT,
  STR_ESC_EXIT_ENTRY,
  STR_ESC_EXIT,
  STR_SAVE_FAILED,
  STR_MORE_DOWN,
  STR_MORE_UP,
  STR_ADJUST_VALUE,
  STR_MOVE_UP,
  STR_MOVE_DOWN,
  STR_MOVE_HIGHLIGHT,
  STR_SELECT_CHOICE,
  STR_DECIMAL_DIGITS,
  STR_HEX_DIGITS,
  STR_TOGGLE_CHECKBOX,
  STR_ENTER_PASSWORD,
  STR_ENTER_NEW_PASSWORD,
  STR_CONFIRM_PASSWORD,
  STR_PASSWORD_MISMATCH,
  STR_PASSWORD_WRONG,
  STR_PRESS_ENTER,
  STR_ENTER_DATA,
  STR_CONFIGURATION_CHANGED,
  STR_INPUT_ERROR,
  STR_EMPTY,
  STR_YES,
  STR_NO,
  STR_TOO_SHORT,
  STR_SAVE_AND_EXIT_QUESTION,
  STR_SAVE_DISCARD_CANCEL,
  STR_VALUE_MISMATCH,
  STR_FORM_SUPPRESSED,
  STR_SAVE_REMINDER,
  STR_SAVE_OR_DISCARD,
  STR_DISCARD_FAILED,
  STR_DEFAULT_FAILED,
};

// The package list of these strings.
inline EFI_HII_HANDLE gHiiHandle = nullptr;

// Loaded once, at the driver's entry.
inline CHAR16* gTextSaveFailed = nullptr;
inline CHAR16* gTextDiscardFailed = nullptr;
inline CHAR16* gTextDefaultFailed = nullptr;

// Loaded for each level of the browser, in the language of that moment.
inline CHAR16* gTextEnterSelect = nullptr;
inline CHAR16* gTextEnterCommit = nullptr;
inline CHAR16* gTextEscExitEntry = nullptr;
inline CHAR16* gTextEscExit = nullptr;
inline CHAR16* gTextAdjustValue = nullptr;
inline CHAR16* gTextMoveUp = nullptr;
inline CHAR16* gTextMoveDown = nullptr;
inline CHAR16* gTextMoveHighlight = nullptr;
inline CHAR16* gTextSelectChoice = nullptr;
inline CHAR16* gTextDecimalDigits = nullptr;
inline CHAR16* gTextHexDigits = nullptr;
inline CHAR16* gTextToggleCheckbox = nullptr;
inline CHAR16* gTextEnterPassword = nullptr;
inline CHAR16* gTextEnterNewPassword = nullptr;
inline CHAR16* gTextConfirmPassword = nullptr;
inline CHAR16* gTextPasswordMismatch = nullptr;
inline CHAR16* gTextPasswordWrong = nullptr;
inline CHAR16* gTextPressEnter = nullptr;
inline CHAR16* gTextEnterData = nullptr;
inline CHAR16* gTextEmpty = nullptr;
inline CHAR16* gTextYes = nullptr;
inline CHAR16* gTextNo = nullptr;
inline CHAR16* gTextTooShort = nullptr;
inline CHAR16* gTextSaveAndExitQuestion = nullptr;
inline CHAR16* gTextSaveDiscardCancel = nullptr;
inline CHAR16* gTextValueMismatch = nullptr;
inline CHAR16* gTextFormSuppressed = nullptr;

// Adds the package list and loads the texts that are loaded once. Out-of-resources, and nothing kept, when the pool
// runs out.
[[nodiscard]] EFI_STATUS RegisterBrowserTexts(EFI_HANDLE ImageHandle);

// Null when the pool has run out.
PoolString BrowserTextGetOrNull(EFI_STRING_ID Id);
// The same, for a caller that cannot go on without the text.
PoolString BrowserTextGet(EFI_STRING_ID Id);

// Out-of-resources, and nothing set, when the pool runs out.
[[nodiscard]] EFI_STATUS LoadBrowserTexts();
void FreeBrowserTexts();

// The texts of an outer level, put aside while a nested one has its own.
using SAVED_TEXTS = std::array<CHAR16*, 27>;
SAVED_TEXTS SaveBrowserTexts();
void RestoreBrowserTexts(const SAVED_TEXTS& Saved);

}  // namespace Lorimel
