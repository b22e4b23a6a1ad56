// Calling a driver about its questions, and carrying out what it asks for in return.
#include "LorimelDxe/Display/BrowseLoop.h"
#include "LorimelDxe/Expression/Evaluate.h"
#include "LorimelDxe/Menu/Navigation.h"
#include "LorimelDxe/Values/Question.h"
#include "LorimelDxe/Values/Submit.h"

namespace Lorimel {
namespace {

constexpr UINT8 DO_RESET = 0x01;
constexpr UINT8 DO_SUBMIT = 0x02;
constexpr UINT8 DO_DISCARD = 0x04;
constexpr UINT8 DO_EXIT = 0x08;
constexpr UINT8 DO_LEAVE_FORM = 0x10;
constexpr UINT8 ONLY_THIS_FORM = 0x20;

// Leaving the browser without a save drops what is pending, so that nothing is left to a later showing to save.
UINT8 EffectsOf(EFI_BROWSER_ACTION_REQUEST Request) {
  switch (Request) {
    case EFI_BROWSER_ACTION_REQUEST_RESET: return DO_RESET | DO_DISCARD | DO_EXIT;
    case EFI_BROWSER_ACTION_REQUEST_SUBMIT: return DO_SUBMIT | DO_EXIT;
    case EFI_BROWSER_ACTION_REQUEST_EXIT: return DO_DISCARD | DO_EXIT;
    case EFI_BROWSER_ACTION_REQUEST_FORM_SUBMIT_EXIT: return ONLY_THIS_FORM | DO_SUBMIT | DO_LEAVE_FORM;
    case EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD_EXIT: return ONLY_THIS_FORM | DO_DISCARD | DO_LEAVE_FORM;
    case EFI_BROWSER_ACTION_REQUEST_FORM_APPLY: return ONLY_THIS_FORM | DO_SUBMIT;
    case EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD: return ONLY_THIS_FORM | DO_DISCARD;
    default: return 0;
  }
}

EFI_STATUS CallDriver(FORMSET_RECORD& FormSet, FORM_RECORD& Form, STATEMENT_RECORD& Question, EFI_BROWSER_ACTION Action,
                      UINT8& Effects) {
  EFI_BROWSER_ACTION_REQUEST Request = EFI_BROWSER_ACTION_REQUEST_NONE;
  const EFI_STATUS Status = QuestionCallback(FormSet, Question, Action, &Request);

  if (Action == EFI_BROWSER_ACTION_CHANGED && !EFI_ERROR(Status)) {
    Effects |= EffectsOf(Request);
  }
  // These two let the driver change the value, which counts only when it succeeds.
  if (Action == EFI_BROWSER_ACTION_CHANGING || Action == EFI_BROWSER_ACTION_RETRIEVE) {
    if (EFI_ERROR(Status)) {
      QuestionValueRead(FormSet, Form, Question, VALUE_SOURCE_EDIT);
    } else {
      QuestionValueWrite(FormSet, Form, Question, VALUE_SOURCE_EDIT);
    }
  }
  return Status == EFI_UNSUPPORTED ? EFI_SUCCESS : Status;
}

// The reset is asked for after the discard, which does not take it back.
void ApplyEffects(BROWSER_SELECTION& Selection, UINT8 Effects) {
  const SETTING_SCOPE Scope = (Effects & ONLY_THIS_FORM) != 0 ? SCOPE_FORM : SCOPE_FORMSET;
  if ((Effects & DO_EXIT) != 0) {
    Selection.NextAction = SELECTION_ACTION_EXIT;
  }
  if ((Effects & DO_SUBMIT) != 0) {
    ChangesSubmit(Selection.ShownFormSet, Selection.ShownForm, Scope);
  }
  if ((Effects & DO_DISCARD) != 0) {
    ChangesDiscard(Selection.ShownFormSet, Selection.ShownForm, Scope);
  }
  if ((Effects & DO_RESET) != 0) {
    gSystemResetNeeded = true;
  }
  if ((Effects & DO_LEAVE_FORM) != 0) {
    LeaveCurrentForm(Selection);
  }
}

// A question that the driver gives another value may change the conditions of those after it.
EFI_STATUS CallDrivers(FORMSET_RECORD& FormSet, FORM_RECORD& Form, STATEMENT_RECORD* Statement,
                       EFI_BROWSER_ACTION Action, UINT8& Effects) {
  const ConditionWalk Walk;
  EFI_STATUS Status = EFI_SUCCESS;
  const auto Call = [&](STATEMENT_RECORD& Question) {
    if (Question.WantsCallback() && Walk.Result(Question.Expression, FormSet, &Form) != ConditionDisable) {
      const BROWSER_VALUE Before = Question.HiiValue;
      Status = CallDriver(FormSet, Form, Question, Action, Effects);
      if (QuestionValueDiffers(Question, Before)) {
        ConditionInputsChanged();
      }
    }
  };
  if (Statement != nullptr) {
    Call(*Statement);
  } else {
    for (STATEMENT_RECORD& Question : Form.Statements) {
      Call(Question);
    }
  }
  return Status;
}

}  // namespace

EFI_STATUS RunQuestionCallbacks(BROWSER_SELECTION& Selection, STATEMENT_RECORD* Statement, EFI_BROWSER_ACTION Action,
                                bool SkipSaveOrDiscard) {
  if (Selection.ShownFormSet->DriverAccess == nullptr) {
    return EFI_SUCCESS;
  }
  UINT8 Effects = 0;
  const EFI_STATUS Status = CallDrivers(*Selection.ShownFormSet, *Selection.ShownForm, Statement, Action, Effects);
  ApplyEffects(Selection, SkipSaveOrDiscard ? Effects & ~(DO_SUBMIT | DO_DISCARD) : Effects);
  return Status;
}

}  // namespace Lorimel
