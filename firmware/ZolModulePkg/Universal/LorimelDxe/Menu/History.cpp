// The history of the forms entered, and the way back through it.
#include "LorimelDxe/Browser/Control.h"
#include "LorimelDxe/Browser/Texts.h"
#include "LorimelDxe/Display/Frame.h"
#include "LorimelDxe/Display/PopUp.h"
#include "LorimelDxe/Menu/Navigation.h"
#include "LorimelDxe/Values/Submit.h"

namespace Lorimel {
namespace {

constinit RecordList<MENU_HISTORY_ENTRY> gMenuHistoryRoots;

MENU_HISTORY_ENTRY* FindAmong(const RecordList<MENU_HISTORY_ENTRY>& Entries, const EFI_GUID& FormSetGuid,
                              EFI_FORM_ID FormId) {
  for (MENU_HISTORY_ENTRY& Entry : Entries) {
    if (MENU_HISTORY_ENTRY* Found = MenuHistoryFindBelow(Entry, FormSetGuid, FormId)) {
      return Found;
    }
  }
  return nullptr;
}

// Whether a step that leaves a form, or a whole form set, takes pending changes out of the hot keys' reach.
bool StrandsChanges(const BROWSER_SELECTION& Selection, SETTING_SCOPE Left, bool HasParent) {
  if (gSettingScope == SCOPE_FORM && HasParent) {
    return Selection.ShownForm->PendingChanges;
  }
  return gSettingScope != SCOPE_SYSTEM && Left == SCOPE_FORMSET && FormSetHasPendingChanges(*Selection.ShownFormSet);
}

// False when the user stays with the changes still pending. A question that cannot be put for lack of pool lets the
// user leave all the same, and the changes stay pending, kept with their form set for a later save or discard.
bool SaveOrDiscard(const BROWSER_SELECTION& Selection, SETTING_SCOPE Scope) {
  const Answer Choice = PopUpAskYesNo(gTextSaveAndExitQuestion, gTextSaveDiscardCancel, true);
  if (Choice == Answer::No) {
    ChangesDiscard(Selection.ShownFormSet, Selection.ShownForm, Scope);
    return true;
  }
  if (Choice == Answer::Unasked) {
    return true;
  }
  return Choice == Answer::Yes && !EFI_ERROR(ChangesSubmit(Selection.ShownFormSet, Selection.ShownForm, Scope));
}

void ReturnTo(const MENU_HISTORY_ENTRY& Parent, BROWSER_SELECTION& Selection, SETTING_SCOPE Left) {
  Selection.TargetFormId = Parent.FormId;
  Selection.TargetQuestionId = Parent.LastQuestionId;
  Selection.NextAction = SELECTION_ACTION_SHOW_FORM;
  if (Left == SCOPE_FORMSET) {
    Selection.HiiHandle = Parent.HiiHandle;
    Selection.TargetFormSetGuid = Parent.FormSetGuid;
    Selection.NextAction = SELECTION_ACTION_RELOAD_FORMSET;
  }
}

}  // namespace

MENU_HISTORY_ENTRY* MenuHistoryAdd(MENU_HISTORY_ENTRY* Parent, EFI_HII_HANDLE HiiHandle, const EFI_GUID& FormSetGuid,
                                   EFI_FORM_ID FormId) {
  MENU_HISTORY_ENTRY* Entry = PoolNew<MENU_HISTORY_ENTRY>().release();
  if (Entry == nullptr) {
    return nullptr;
  }
  Entry->HiiHandle = HiiHandle;
  Entry->FormSetGuid = FormSetGuid;
  Entry->FormId = FormId;
  Entry->Parent = Parent;
  return &(Parent != nullptr ? Parent->Children : gMenuHistoryRoots).Append(*Entry);
}

MENU_HISTORY_ENTRY* MenuHistoryFindBelow(MENU_HISTORY_ENTRY& Parent, const EFI_GUID& FormSetGuid, EFI_FORM_ID FormId) {
  const bool Matches = Parent.FormId == FormId && Parent.FormSetGuid == FormSetGuid;
  return Matches ? &Parent : FindAmong(Parent.Children, FormSetGuid, FormId);
}

MENU_HISTORY_ENTRY* MenuHistoryFind(const EFI_GUID& FormSetGuid, EFI_FORM_ID FormId) {
  return FindAmong(gMenuHistoryRoots, FormSetGuid, FormId);
}

MENU_HISTORY_ENTRY* MenuHistoryEnter(const BROWSER_SELECTION& Selection, MENU_HISTORY_ENTRY* Parent) {
  if (MENU_HISTORY_ENTRY* Known = MenuHistoryFind(Selection.TargetFormSetGuid, Selection.TargetFormId)) {
    return Known;
  }
  return MenuHistoryAdd(Parent, Selection.HiiHandle, Selection.TargetFormSetGuid, Selection.TargetFormId);
}

bool LeaveCurrentForm(BROWSER_SELECTION& Selection) {
  MENU_HISTORY_ENTRY* Menu = Selection.MenuHistoryEntry;
  const MENU_HISTORY_ENTRY* Parent = Menu != nullptr ? Menu->Parent : nullptr;
  if (Parent == nullptr && IsFrontPage()) {
    return false;
  }
  const SETTING_SCOPE Left = Parent != nullptr && Parent->FormSetGuid == Menu->FormSetGuid ? SCOPE_FORM : SCOPE_FORMSET;
  if (StrandsChanges(Selection, Left, Parent != nullptr) && !SaveOrDiscard(Selection, Left)) {
    return true;
  }

  Selection.ChosenStatement = nullptr;
  if (Parent != nullptr) {
    ReturnTo(*Parent, Selection, Left);
  } else {
    Selection.NextAction = SELECTION_ACTION_EXIT;
  }
  if (Menu != nullptr) {
    Menu->LastQuestionId = 0;
  }
  return false;
}

}  // namespace Lorimel
