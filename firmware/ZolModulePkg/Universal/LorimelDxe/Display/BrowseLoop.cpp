// Showing the forms of a form set one after another, and telling the driver of each that opens and closes.
#include "LorimelDxe/Display/BrowseLoop.h"

#include "LorimelDxe/Browser/Texts.h"
#include "LorimelDxe/Display/Frame.h"
#include "LorimelDxe/Display/PopUp.h"
#include "LorimelDxe/Edit/QuestionEdit.h"
#include "LorimelDxe/Expression/Evaluate.h"
#include "LorimelDxe/FormSet/Retained.h"
#include "LorimelDxe/FormSet/Services.h"
#include "LorimelDxe/Menu/Engine.h"
#include "LorimelDxe/Menu/Navigation.h"
#include "LorimelDxe/Values/Initial.h"

namespace Lorimel {
namespace {

// The form that its driver was last told is open. It outlasts a reload, so that a rewritten form does not open twice.
EFI_HII_HANDLE gOpenFormHandle = nullptr;
EFI_GUID gOpenFormSetGuid{};
EFI_FORM_ID gOpenFormId = 0;

void SetOpenForm(EFI_HII_HANDLE HiiHandle, const EFI_GUID& FormSetGuid, EFI_FORM_ID FormId) {
  gOpenFormHandle = HiiHandle;
  gOpenFormSetGuid = FormSetGuid;
  gOpenFormId = FormId;
}

bool TargetIsOpen(const BROWSER_SELECTION& Selection) {
  return Selection.HiiHandle == gOpenFormHandle && Selection.TargetFormSetGuid == gOpenFormSetGuid &&
         Selection.TargetFormId == gOpenFormId;
}

bool HasDriver(const BROWSER_SELECTION& Selection) {
  return Selection.ShownFormSet->DriverAccess != nullptr;
}

EFI_STATUS OnFormsPackageNotify(UINT8 /*PackageType*/, const EFI_GUID* /*PackageGuid*/,
                                const EFI_HII_PACKAGE_HEADER* /*Package*/, EFI_HII_HANDLE /*Handle*/,
                                EFI_HII_DATABASE_NOTIFY_TYPE /*NotifyType*/) {
  gFormPackagesUpdated = true;
  return EFI_SUCCESS;
}

EFI_STATUS SelectTargetForm(BROWSER_SELECTION& Selection) {
  FORMSET_RECORD& FormSet = *Selection.ShownFormSet;
  FORM_RECORD* Form =
      Selection.TargetFormId == 0 ? FormSet.Forms.First() : FindFormById(FormSet, Selection.TargetFormId);
  Selection.ShownForm = Form;
  if (Form == nullptr) {
    return EFI_NOT_FOUND;
  }
  Selection.TargetFormId = Form->FormId;
  if (EvaluateConditionList(Form->SuppressExpression, FormSet, Form) == ConditionSuppress) {
    PopUpNotice(gTextFormSuppressed);
    return EFI_NOT_FOUND;
  }
  return EFI_SUCCESS;
}

EFI_STATUS OpenForm(BROWSER_SELECTION& Selection) {
  if (!HasDriver(Selection) || TargetIsOpen(Selection)) {
    return EFI_SUCCESS;
  }
  SetOpenForm(Selection.HiiHandle, Selection.TargetFormSetGuid, Selection.TargetFormId);
  return RunQuestionCallbacks(Selection, nullptr, EFI_BROWSER_ACTION_FORM_OPEN, false);
}

EFI_STATUS CloseFormIfLeft(BROWSER_SELECTION& Selection) {
  if (Selection.NextAction != SELECTION_ACTION_EXIT && TargetIsOpen(Selection)) {
    return EFI_SUCCESS;
  }
  return RunQuestionCallbacks(Selection, nullptr, EFI_BROWSER_ACTION_FORM_CLOSE, false);
}

// Whether the calls just made to the driver have made showing the form pointless.
bool DriverInterrupts(BROWSER_SELECTION& Selection) {
  return Selection.NextAction == SELECTION_ACTION_EXIT || ReloadIfFormsUpdated(Selection);
}

// The menu has followed the link before the driver could refuse it or change its target, so that step is taken back.
void SettleLink(BROWSER_SELECTION& Selection, const STATEMENT_RECORD& Link, bool Accepted) {
  Selection.HiiHandle = Selection.ShownFormSet->PackageListHandle;
  Selection.TargetFormSetGuid = Selection.ShownFormSet->FormSetGuid;
  Selection.TargetFormId = Selection.ShownForm->FormId;
  Selection.TargetQuestionId = 0;
  Selection.NextAction = SELECTION_ACTION_SHOW_FORM;
  if (Accepted) {
    FollowLink(Link, Selection);
  }
}

// Whether the driver lets the change stand. One that it refuses is taken back.
bool TellDriverOfChange(BROWSER_SELECTION& Selection, STATEMENT_RECORD& Chosen, REPLACED_VALUE& Replaced) {
  const bool Accepted = !EFI_ERROR(RunQuestionCallbacks(Selection, &Chosen, EFI_BROWSER_ACTION_CHANGING, false));
  if (Chosen.Operand == EFI_IFR_REF_OP) {
    if (Selection.NextAction != SELECTION_ACTION_EXIT) {
      SettleLink(Selection, Chosen, Accepted);
    }
  } else if (Accepted) {
    RunQuestionCallbacks(Selection, &Chosen, EFI_BROWSER_ACTION_CHANGED, false);
  } else if (Replaced.Question == &Chosen) {
    TakeBackChange(Selection, Replaced);
  }
  return Accepted;
}

// Replaced is what the user's change to Chosen, if any, replaced. A value makes its reset due as it is stored (a change
// in the edit copy only once it is saved); the other questions act at once.
void ActOnChosenStatement(BROWSER_SELECTION& Selection, STATEMENT_RECORD& Chosen, REPLACED_VALUE& Replaced) {
  gFormPackagesUpdated = false;
  // The password dialogs have spoken with the driver themselves.
  const bool Accepted = !HasDriver(Selection) || !Chosen.WantsCallback() || Chosen.Operand == EFI_IFR_PASSWORD_OP ||
                        TellDriverOfChange(Selection, Chosen, Replaced);
  const bool ActsAtOnce =
      Chosen.Operand == EFI_IFR_ACTION_OP || Chosen.Operand == EFI_IFR_REF_OP || Chosen.Operand == EFI_IFR_PASSWORD_OP;
  gSystemResetNeeded |= Accepted && ActsAtOnce && (Chosen.HeaderFlags & EFI_IFR_FLAG_RESET_REQUIRED) != 0;
  if (Selection.NextAction == SELECTION_ACTION_SHOW_FORM) {
    ReloadIfFormsUpdated(Selection);
  }
}

EFI_STATUS ShowTargetForm(BROWSER_SELECTION& Selection) {
  RETURN_IF_ERROR(SelectTargetForm(Selection));

  gFormPackagesUpdated = false;
  RETURN_IF_ERROR(OpenForm(Selection));
  if (DriverInterrupts(Selection)) {
    return EFI_SUCCESS;
  }
  RETURN_IF_ERROR(FormSetValuesLoad(&Selection, *Selection.ShownFormSet));
  if (DriverInterrupts(Selection)) {
    return EFI_SUCCESS;
  }

  DrawFormFrame(Selection);
  const EFI_STATUS Status = PresentForm(Selection);
  REPLACED_VALUE Replaced = TakeReplacedValue();
  RETURN_IF_ERROR(Status);
  if (Selection.ChosenStatement != nullptr) {
    ActOnChosenStatement(Selection, *Selection.ChosenStatement, Replaced);
  }
  return CloseFormIfLeft(Selection);
}

// Checks and write expressions are evaluated only when a value changes.
bool IsEvaluatedForDisplay(const EXPRESSION_RECORD& Expression, const FORM_RECORD& Form) {
  switch (Expression.ExprKind) {
    case EXPR_KIND_INCONSISTENT_IF:
    case EXPR_KIND_NO_SUBMIT_IF:
    case EXPR_KIND_WRITE: return false;
    case EXPR_KIND_READ: return Form.FormKind == FORM_KIND_STANDARD;
    default: return true;
  }
}

EFI_STATUS BuildMenu(BROWSER_SELECTION& Selection) {
  Selection.HasEditableQuestion = false;
  UINT16 OptionNumber = 0;
  for (STATEMENT_RECORD& Statement : Selection.ShownForm->Statements) {
    if (LastConditionResult(Statement.Expression) < ConditionSuppress) {
      const MENU_OPTION_RECORD* Option =
          MenuOptionAdd(Selection.HiiHandle, *Selection.ShownForm, Statement, OptionNumber++);
      if (Option == nullptr) {
        return EFI_OUT_OF_RESOURCES;
      }
      Selection.HasEditableQuestion |= Option->IsValueQuestion && !Option->IsReadOnly;
    }
  }
  return EFI_SUCCESS;
}

}  // namespace

bool ReloadIfFormsUpdated(BROWSER_SELECTION& Selection) {
  const bool Updated = std::exchange(gFormPackagesUpdated, false);
  if (Updated) {
    Selection.NextAction = SELECTION_ACTION_RELOAD_FORMSET;
  }
  return Updated;
}

EFI_STATUS RunFormBrowserLoop(BROWSER_SELECTION& Selection) {
  // Any entries belong to an outer level of the browser, which gets them back.
  gTimedRefreshList = nullptr;
  EFI_HANDLE Registration = nullptr;
  RETURN_IF_ERROR(gBrowserHiiDatabase->RegisterPackageNotify(gBrowserHiiDatabase, EFI_HII_PACKAGE_FORMS, nullptr,
                                                             OnFormsPackageNotify, EFI_HII_DATABASE_NOTIFY_REMOVE_PACK,
                                                             &Registration));
  EFI_STATUS Status = FormSetSettingsInit(*Selection.ShownFormSet);
  if (!EFI_ERROR(Status)) {
    ShownFormSetRetain(*Selection.ShownFormSet);
    do {
      Status = ShowTargetForm(Selection);
    } while (!EFI_ERROR(Status) && Selection.NextAction == SELECTION_ACTION_SHOW_FORM);
  }

  if (EFI_ERROR(Status) || Selection.NextAction == SELECTION_ACTION_EXIT) {
    SetOpenForm(nullptr, ZERO_GUID, 0);
  }
  gBrowserHiiDatabase->UnregisterPackageNotify(gBrowserHiiDatabase, Registration);
  return Status;
}

EFI_STATUS PresentForm(BROWSER_SELECTION& Selection) {
  MenuStart();
  DrawFormTitle(Selection);
  RETURN_IF_ERROR(RefreshFormConditions(*Selection.ShownFormSet, *Selection.ShownForm));
  const EFI_STATUS Status = BuildMenu(Selection);
  if (!EFI_ERROR(Status)) {
    RunMenuLoop(Selection);
  }
  MenuOptionsFree();
  return Status;
}

EFI_STATUS RefreshFormConditions(FORMSET_RECORD& FormSet, FORM_RECORD& Form) {
  for (EXPRESSION_RECORD& Expression : Form.Expressions) {
    if (IsEvaluatedForDisplay(Expression, Form)) {
      RETURN_IF_ERROR(EvaluateIfrExpression(FormSet, &Form, Expression));
    }
  }
  return EFI_SUCCESS;
}

}  // namespace Lorimel
