// The browser's string table, in English and French, and the globals that hold its texts while forms are shown.
#include "LorimelDxe/Browser/Texts.h"

#include "LorimelDxe/FormSet/Strings.h"

#include <Library/DebugLib.h>
#include <Library/HiiLib.h>

namespace Lorimel {
namespace {

constexpr HII_STRING_ROW BROWSER_STRINGS[] = {
    {STR_HOT_KEY_DEFAULTS, u"F9=Reset to Defaults", u"F9=Reset à Défauts"},
    {STR_HOT_KEY_SAVE, u"F10=Save", u"F10=Économiser"},
    {STR_ENTER_SELECT, u"<Enter>=Select Entry", u"<Enter>=Choisir l'Entrée"},
    {STR_ENTER_COMMIT, u"<Enter>=Complete Entry", u"<Enter>=Compléter l'Entrée"},
    {STR_ESC_EXIT_ENTRY, u"Esc=Exit Entry", u"Esc=Sortir l'Entrée"},
    {STR_ESC_EXIT, u"Esc=Exit", u"Esc=Sortir"},
    {STR_SAVE_FAILED, u"Failed to Save", u"Échouer à économiser"},
    {STR_MORE_DOWN, u"More (D/d)"},
    {STR_MORE_UP, u"More (U/u)"},
    {STR_ADJUST_VALUE, u"+/- =Adjust Value", u"+/- =Ajuster la valeur"},
    {STR_MOVE_UP, u"+ =Move Selection Up", u"+ =Relever le choix"},
    {STR_MOVE_DOWN, u"- =Move Selection Down", u"- =Abaisser le choix"},
    {STR_MOVE_HIGHLIGHT, u"=Move Highlight", u"=Essentiel de mouvement"},
    {STR_SELECT_CHOICE, u" =Select From Choices", u" =Choisir des Choix"},
    {STR_DECIMAL_DIGITS, u"0123456789 are valid inputs", u"0123456789 sont des données valides"},
    {STR_HEX_DIGITS, u"0-9 a-f are valid inputs", u"0-9 a-f sont des données valides"},
    {STR_TOGGLE_CHECKBOX, u"<Spacebar>Toggle Checkbox", u"<Spacebar>Bascule la Case de pointage"},
    {STR_ENTER_PASSWORD, u"Please type in your password", u"S'il vous plaît tape votre mot de passe"},
    {STR_ENTER_NEW_PASSWORD, u"Please type in your new password", u"S'il vous plaît tape votre nouveau mot de passe"},
    {STR_CONFIRM_PASSWORD, u"Please confirm your new password",
     u"S'il vous plaît confirmer votre nouveau mot de passe"},
    {STR_PASSWORD_MISMATCH, u"Passwords are not the same", u"Les mots de passe ne sont pas pareils"},
    {STR_PASSWORD_WRONG, u"Incorrect password", u"Mauvais mot de passe"},
    {STR_PRESS_ENTER, u"Press ENTER to continue", u"La presse ENTRE continuer"},
    {STR_ENTER_DATA, u"Please type in your data", u"S'il vous plaît tape vos données"},
    {STR_CONFIGURATION_CHANGED, u"Configuration changed"},
    {STR_INPUT_ERROR, u"!!"},
    {STR_EMPTY, u""},
    {STR_YES, u"Y"},
    {STR_NO, u"N"},
    {STR_TOO_SHORT, u"Please enter enough characters", u"Veuillez écrire assez de caractères"},
    {STR_SAVE_AND_EXIT_QUESTION, u"Changes have not saved. Save Changes and exit?",
     u"Enregistrer les modifications et quitter?"},
    {STR_SAVE_DISCARD_CANCEL, u"Press 'Y' to save and exit, 'N' to discard and exit, 'ESC' to cancel.",
     u"Pressez 'Y' pour sauvegarder et quitter, 'N' de se défaire et de sortie"},
    {STR_VALUE_MISMATCH, u"Question value mismatch with Option value!",
     u"Question valeur décalage avec l'option valeur!"},
    {STR_FORM_SUPPRESSED, u"Form is suppressed. Nothing is displayed."},
    {STR_SAVE_REMINDER, u"Changes have not saved. Save Changes or not?"},
    {STR_SAVE_OR_DISCARD, u"Press 'Y' to save and exit, 'N' to discard and exit."},
    {STR_DISCARD_FAILED, u"Failed to Discard"},
    {STR_DEFAULT_FAILED, u"Failed to Default Setting"},
};

struct TEXT_GLOBAL {
  CHAR16** Text;
  EFI_STRING_ID Id;
};

constexpr TEXT_GLOBAL LEVEL_TEXTS[] = {
    {&gTextEnterSelect, STR_ENTER_SELECT},
    {&gTextEnterCommit, STR_ENTER_COMMIT},
    {&gTextEscExitEntry, STR_ESC_EXIT_ENTRY},
    {&gTextEscExit, STR_ESC_EXIT},
    {&gTextAdjustValue, STR_ADJUST_VALUE},
    {&gTextMoveUp, STR_MOVE_UP},
    {&gTextMoveDown, STR_MOVE_DOWN},
    {&gTextMoveHighlight, STR_MOVE_HIGHLIGHT},
    {&gTextSelectChoice, STR_SELECT_CHOICE},
    {&gTextDecimalDigits, STR_DECIMAL_DIGITS},
    {&gTextHexDigits, STR_HEX_DIGITS},
    {&gTextToggleCheckbox, STR_TOGGLE_CHECKBOX},
    {&gTextEnterPassword, STR_ENTER_PASSWORD},
    {&gTextEnterNewPassword, STR_ENTER_NEW_PASSWORD},
    {&gTextConfirmPassword, STR_CONFIRM_PASSWORD},
    {&gTextPasswordMismatch, STR_PASSWORD_MISMATCH},
    {&gTextPasswordWrong, STR_PASSWORD_WRONG},
    {&gTextPressEnter, STR_PRESS_ENTER},
    {&gTextEnterData, STR_ENTER_DATA},
    {&gTextEmpty, STR_EMPTY},
    {&gTextYes, STR_YES},
    {&gTextNo, STR_NO},
    {&gTextTooShort, STR_TOO_SHORT},
    {&gTextSaveAndExitQuestion, STR_SAVE_AND_EXIT_QUESTION},
    {&gTextSaveDiscardCancel, STR_SAVE_DISCARD_CANCEL},
    {&gTextValueMismatch, STR_VALUE_MISMATCH},
    {&gTextFormSuppressed, STR_FORM_SUPPRESSED},
};
static_assert(std::size(LEVEL_TEXTS) == SAVED_TEXTS{}.size());

}  // namespace

EFI_STATUS RegisterBrowserTexts(EFI_HANDLE ImageHandle) {
  gHiiHandle = HiiPackagesAdd(&BROWSER_STRING_PACKAGE_GUID, ImageHandle, {StringPackagesOf<BROWSER_STRINGS>});
  if (gHiiHandle == nullptr) {
    return EFI_OUT_OF_RESOURCES;
  }
  PoolString SaveFailed;
  PoolString DiscardFailed;
  PoolString DefaultFailed;
  if (EFI_ERROR(BrowserStringRead(STR_SAVE_FAILED, gHiiHandle, SaveFailed)) ||
      EFI_ERROR(BrowserStringRead(STR_DISCARD_FAILED, gHiiHandle, DiscardFailed)) ||
      EFI_ERROR(BrowserStringRead(STR_DEFAULT_FAILED, gHiiHandle, DefaultFailed))) {
    HiiPackagesRemove(std::exchange(gHiiHandle, nullptr));
    return EFI_OUT_OF_RESOURCES;
  }
  gTextSaveFailed = SaveFailed.release();
  gTextDiscardFailed = DiscardFailed.release();
  gTextDefaultFailed = DefaultFailed.release();
  return EFI_SUCCESS;
}

PoolString BrowserTextGet(EFI_STRING_ID Id) {
  PoolString Text = BrowserTextGetOrNull(Id);
  ASSERT(Text != nullptr);
  return Text;
}

PoolString BrowserTextGetOrNull(EFI_STRING_ID Id) {
  return BrowserStringGetOrNull(Id, gHiiHandle);
}

EFI_STATUS LoadBrowserTexts() {
  // Our own package has every one of these texts, so a missing one means that the pool ran out. All are loaded before
  // any is set, since the globals may still hold an outer level's texts.
  std::array<PoolString, std::size(LEVEL_TEXTS)> Loaded;
  for (UINTN Index = 0; Index < Loaded.size(); ++Index) {
    if (EFI_ERROR(BrowserStringRead(LEVEL_TEXTS[Index].Id, gHiiHandle, Loaded[Index]))) {
      return EFI_OUT_OF_RESOURCES;
    }
  }
  for (UINTN Index = 0; Index < Loaded.size(); ++Index) {
    *LEVEL_TEXTS[Index].Text = Loaded[Index].release();
  }
  return EFI_SUCCESS;
}

void FreeBrowserTexts() {
  for (const TEXT_GLOBAL& Global : LEVEL_TEXTS) {
    PoolFree(std::exchange(*Global.Text, nullptr));
  }
}

SAVED_TEXTS SaveBrowserTexts() {
  SAVED_TEXTS Saved{};
  std::ranges::transform(LEVEL_TEXTS, Saved.begin(), [](const TEXT_GLOBAL& Global) { return *Global.Text; });
  return Saved;
}

void RestoreBrowserTexts(const SAVED_TEXTS& Saved) {
  for (UINTN Index = 0; Index < Saved.size(); ++Index) {
    *LEVEL_TEXTS[Index].Text = Saved[Index];
  }
}

}  // namespace Lorimel
