// What the user does from the menu: selecting a statement, leaving the form, loading defaults and using hot keys.
#include "LorimelDxe/Browser/Texts.h"
#include "LorimelDxe/Display/Frame.h"
#include "LorimelDxe/Display/PopUp.h"
#include "LorimelDxe/Display/StatusBar.h"
#include "LorimelDxe/Edit/OptionValue.h"
#include "LorimelDxe/FormSet/Retained.h"
#include "LorimelDxe/Menu/Engine.h"
#include "LorimelDxe/Menu/Navigation.h"
#include "LorimelDxe/Values/Defaults.h"
#include "LorimelDxe/Values/Submit.h"

namespace Lorimel {
namespace {

// A new value may change any condition of the form, so the menu is built anew.
void EditHighlightedValue(MENU_ENGINE& Menu) {
  PoolString Text;
  if (EFI_ERROR(OptionValueProcess(Menu.Selection, *Menu.Highlighted, true, Text))) {
    Menu.RedrawAll = true;
  } else {
    Menu.Selection.NextAction = SELECTION_ACTION_SHOW_FORM;
  }
}

// For a change that is not the highlighted statement's, which therefore gets no callback.
void EndMenuWithoutChoice(BROWSER_SELECTION& Selection, SELECTION_ACTION Action) {
  Selection.NextAction = Action;
  Selection.ChosenStatement = nullptr;
}

// Defaults need a reset once they are saved. A discard takes that back with them, but not a reset that is already due.
EFI_STATUS LoadDefaults(BROWSER_SELECTION& Selection, EFI_DEFAULT_ID DefaultId, SETTING_SCOPE Scope) {
  RETURN_IF_ERROR(DefaultsApply(Selection.ShownFormSet, Selection.ShownForm, DefaultId, Scope));
  EndMenuWithoutChoice(Selection, SELECTION_ACTION_SHOW_FORM);
  const auto MarkForms = [](FORMSET_RECORD& FormSet, const FORM_RECORD* Only) {
    for (FORM_RECORD& Form : FormSet.Forms) {
      Form.ResetWhenSaved |= Form.PendingChanges && (Only == nullptr || Only == &Form);
    }
  };
  if (Scope != SCOPE_SYSTEM) {
    MarkForms(*Selection.ShownFormSet, Scope == SCOPE_FORM ? Selection.ShownForm : nullptr);
  } else {
    for (FORMSET_RECORD& Kept : gRetainedFormSetList) {
      MarkForms(Kept, nullptr);
    }
  }
  return EFI_SUCCESS;
}

EFI_STATUS Discard(BROWSER_SELECTION& Selection) {
  RETURN_IF_ERROR(ChangesDiscard(Selection.ShownFormSet, Selection.ShownForm, gSettingScope));
  EndMenuWithoutChoice(Selection, SELECTION_ACTION_SHOW_FORM);
  return EFI_SUCCESS;
}

EFI_STATUS Submit(const BROWSER_SELECTION& Selection) {
  RETURN_IF_ERROR(ChangesSubmit(Selection.ShownFormSet, Selection.ShownForm, gSettingScope));
  InputErrorShow(false);
  StatusBarUpdate(&Selection, STATUS_PENDING_CHANGES, false);
  return EFI_SUCCESS;
}

// The text that reports the first step to fail, or null.
const CHAR16* RunSettingSteps(BROWSER_SELECTION& Selection, const KEY_BINDING& Key) {
  if ((Key.KeyAction & KEY_ACTION_DISCARD) != 0 && EFI_ERROR(Discard(Selection))) {
    return gTextDiscardFailed;
  }
  if ((Key.KeyAction & KEY_ACTION_DEFAULT) != 0 &&
      EFI_ERROR(LoadDefaults(Selection, Key.KeyDefaultId, gSettingScope))) {
    return gTextDefaultFailed;
  }
  if ((Key.KeyAction & KEY_ACTION_SUBMIT) != 0 && EFI_ERROR(Submit(Selection))) {
    return gTextSaveFailed;
  }
  return nullptr;
}

MENU_STATE ExitByHotKey(BROWSER_SELECTION& Selection) {
  ChangesDiscard(Selection.ShownFormSet, Selection.ShownForm, gSettingScope);
  if (gSettingScope == SCOPE_FORM) {
    Selection.ChosenStatement = nullptr;
    return MS_RESET;
  }
  if (gSettingScope == SCOPE_SYSTEM && gExitCallback != nullptr) {
    gExitCallback();
  }
  EndMenuWithoutChoice(Selection, SELECTION_ACTION_EXIT);
  return MS_CHECK_SELECTION;
}

}  // namespace

MENU_STATE SelectState(MENU_ENGINE& Menu) {
  const MENU_OPTION_RECORD* MenuOption = Menu.Highlighted;
  ASSERT(MenuOption != nullptr);
  BROWSER_SELECTION& Selection = Menu.Selection;
  const STATEMENT_RECORD& Statement = *MenuOption->Statement;
  if (Statement.Operand == EFI_IFR_TEXT_OP) {
    return MS_CHECK_SELECTION;
  }
  Selection.TargetQuestionId = Statement.QuestionId;
  Selection.DateTimePart = MenuOption->DateTimePart;

  switch (Statement.Operand) {
    case EFI_IFR_REF_OP: Menu.RedrawAll = FollowLink(Statement, Selection); break;
    case EFI_IFR_RESET_BUTTON_OP: Menu.ResetStoreId = Statement.ResetDefaultId; return MS_DEFAULT;
    case EFI_IFR_ACTION_OP:
      if (!EFI_ERROR(ActionConfigSend(Selection, Statement))) {
        Selection.NextAction = SELECTION_ACTION_SHOW_FORM;
      }
      break;
    default:
      DrawKeyHelp(Selection, *MenuOption, true);
      EditHighlightedValue(Menu);
      break;
  }
  return MS_CHECK_SELECTION;
}

void AdjustValue(MENU_ENGINE& Menu, UINT16 ScanCode) {
  gPendingArrowKey = ScanCode;
  EditHighlightedValue(Menu);
}

MENU_STATE ResetState(MENU_ENGINE& Menu) {
  Menu.RedrawAll = LeaveCurrentForm(Menu.Selection);
  return MS_CHECK_SELECTION;
}

MENU_STATE DefaultState(MENU_ENGINE& Menu) {
  if (EFI_ERROR(LoadDefaults(Menu.Selection, Menu.ResetStoreId, SCOPE_FORMSET))) {
    PopUpNotice(gTextDefaultFailed);
    Menu.RedrawAll = true;
  }
  return MS_CHECK_SELECTION;
}

MENU_STATE HotKeyState(MENU_ENGINE& Menu) {
  // A copy, because the steps call drivers, and one of them may unregister the key.
  const KEY_BINDING Key{.KeyAction = Menu.ChosenKey->KeyAction,
                        .KeyDefaultId = Menu.ChosenKey->KeyDefaultId,
                        .KeyHelpText = StrDuplicate(Menu.ChosenKey->KeyHelpText.get())};
  if (const CHAR16* Failure = RunSettingSteps(Menu.Selection, Key)) {
    // Without pool for the copy of the key's text, the notice goes without its heading.
    PopUpNotice(Failure, Key.KeyHelpText ? Key.KeyHelpText.get() : u"");
    Menu.Selection.NextAction = SELECTION_ACTION_NONE;
    Menu.RedrawAll = true;
    return MS_CHECK_SELECTION;
  }
  gSystemResetNeeded |= (Key.KeyAction & KEY_ACTION_RESET) != 0;
  return (Key.KeyAction & KEY_ACTION_EXIT) != 0 ? ExitByHotKey(Menu.Selection) : MS_CHECK_SELECTION;
}

}  // namespace Lorimel
