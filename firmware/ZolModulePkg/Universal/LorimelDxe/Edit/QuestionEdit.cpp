// Checking, storing and undoing a change to a question.
#include "LorimelDxe/Edit/QuestionEdit.h"

#include "LorimelDxe/Display/StatusBar.h"
#include "LorimelDxe/Values/Question.h"
#include "LorimelDxe/Values/Submit.h"

namespace Lorimel {

QuestionEdit::QuestionEdit(const BROWSER_SELECTION& Selection, STATEMENT_RECORD& Question)
    : Selection{Selection}, Question{Question}, OldValue{Question.HiiValue}, OldBytes{Question.BufferValue.Size()} {
  if (OldBytes) {
    std::ranges::copy(Question.BufferValue.View(), OldBytes.Data());
  }
}

QuestionEdit::~QuestionEdit() {
  if (!Written) {
    Question.HiiValue = OldValue;
    if (OldBytes) {
      std::ranges::copy(OldBytes.View(), Question.BufferValue.Data());
      QuestionTextPublish(*Selection.ShownFormSet, Question);
    }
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
  return Write(Target);
}

EFI_STATUS QuestionEdit::Write(VALUE_SOURCE Target) {
  if (Refused()) {
    return EFI_OUT_OF_RESOURCES;
  }
  RETURN_IF_ERROR(QuestionValueWrite(*Selection.ShownFormSet, *Selection.ShownForm, Question, Target));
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

}  // namespace Lorimel
