// Checking, storing and undoing a change to a question.
#include "LorimelDxe/Edit/QuestionEdit.h"

#include "LorimelDxe/Display/StatusBar.h"
#include "LorimelDxe/Expression/Evaluate.h"
#include "LorimelDxe/Values/Question.h"
#include "LorimelDxe/Values/Submit.h"

namespace Lorimel {
namespace {

// A REPLACED_VALUE until it is taken. A global may have no destructor, so this one holds its pool bytes plainly.
struct LAST_CHANGE {
  STATEMENT_RECORD* Question;
  BROWSER_VALUE Value;
  UINT8* Bytes;
  bool FormWasPending;
  bool ResetWasNeeded;
  bool FormResetWasDue;
};

LAST_CHANGE gLastChange{};

void RestoreValue(const FORMSET_RECORD& FormSet, STATEMENT_RECORD& Question, const BROWSER_VALUE& Value,
                  const UINT8* Bytes) {
  Question.HiiValue = Value;
  if (Bytes != nullptr) {
    std::copy_n(Bytes, Question.BufferValue.Size(), Question.BufferValue.Data());
    QuestionTextPublish(FormSet, Question);
  }
}

}  // namespace

QuestionEdit::QuestionEdit(const BROWSER_SELECTION& Selection, STATEMENT_RECORD& Question)
    : Selection{Selection}, Question{Question}, OldValue{Question.HiiValue}, OldBytes{Question.BufferValue.Size()} {
  if (OldBytes) {
    std::ranges::copy(Question.BufferValue.View(), OldBytes.Data());
  }
}

QuestionEdit::~QuestionEdit() {
  if (!Written) {
    RestoreValue(*Selection.ShownFormSet, Question, OldValue, OldBytes.Data());
  }
}

void QuestionEdit::SetText(const CHAR16* Text) const {
  if (Refused()) {
    return;
  }
  StrCopyN(Question.Text(), Text, Question.RangeMax);
  QuestionTextPublish(*Selection.ShownFormSet, Question);
}

EFI_STATUS QuestionEdit::Commit(VALUE_SOURCE Target) {
  RETURN_IF_ERROR(QuestionChecksRun(*Selection.ShownFormSet, *Selection.ShownForm, Question, CheckKind::Inconsistent));
  const bool FormWasPending = Selection.ShownForm->PendingChanges;
  const bool ResetWasNeeded = gSystemResetNeeded;
  const bool FormResetWasDue = Selection.ShownForm->ResetWhenSaved;
  RETURN_IF_ERROR(Write(Target));
  if (Target == VALUE_SOURCE_EDIT) {
    TakeReplacedValue();
    gLastChange = {&Question,      OldValue,       OldBytes.Take<UINT8[]>().release(),
                   FormWasPending, ResetWasNeeded, FormResetWasDue};
  }
  return EFI_SUCCESS;
}

EFI_STATUS QuestionEdit::Write(VALUE_SOURCE Target) {
  if (Refused()) {
    return EFI_OUT_OF_RESOURCES;
  }
  RETURN_IF_ERROR(QuestionValueWrite(*Selection.ShownFormSet, *Selection.ShownForm, Question, Target));
  ConditionInputsChanged();
  Written = true;
  const bool WentToClock = Question.IsDateOrTime() && Question.Storage == nullptr;
  if (Target == VALUE_SOURCE_EDIT && !WentToClock) {
    // A repair can be made before anything is highlighted, and is pending all the same.
    Selection.ShownForm->PendingChanges |= Question.Storage != nullptr;
    StatusBarUpdate(&Selection, STATUS_PENDING_CHANGES, true);
  }
  // A reset is due once the change is stored, which for the edit copy waits for a save.
  if ((Question.HeaderFlags & EFI_IFR_FLAG_RESET_REQUIRED) != 0) {
    if (Target == VALUE_SOURCE_EDIT && Question.HasEditCopy()) {
      Selection.ShownForm->ResetWhenSaved = true;
    } else {
      gSystemResetNeeded = true;
    }
  }
  return EFI_SUCCESS;
}

REPLACED_VALUE TakeReplacedValue() {
  const LAST_CHANGE Last = std::exchange(gLastChange, {});
  return {Last.Question,       Last.Value,          PoolPtr<UINT8[]>{Last.Bytes},
          Last.FormWasPending, Last.ResetWasNeeded, Last.FormResetWasDue};
}

// A value that went to the clock has been set there already, and is not taken back.
void TakeBackChange(const BROWSER_SELECTION& Selection, REPLACED_VALUE& Replaced) {
  STATEMENT_RECORD& Question = *Replaced.Question;
  RestoreValue(*Selection.ShownFormSet, Question, Replaced.Value, Replaced.Bytes.get());
  if (Question.Storage != nullptr) {
    QuestionValueWrite(*Selection.ShownFormSet, *Selection.ShownForm, Question, VALUE_SOURCE_EDIT);
  }
  Selection.ShownForm->PendingChanges = Replaced.FormWasPending;
  Selection.ShownForm->ResetWhenSaved = Replaced.FormResetWasDue;
  gSystemResetNeeded = Replaced.ResetWasNeeded;
}

}  // namespace Lorimel
