// Submitting and discarding changes at each scope.
#include "LorimelDxe/Values/Submit.h"

#include "LorimelDxe/Browser/Context.h"
#include "LorimelDxe/Browser/Selection.h"
#include "LorimelDxe/Display/PopUp.h"
#include "LorimelDxe/Expression/Evaluate.h"
#include "LorimelDxe/FormSet/Retained.h"
#include "LorimelDxe/FormSet/Strings.h"
#include "LorimelDxe/Values/Question.h"

namespace Lorimel {
namespace {

// A saved change that needs a reset makes it due; a discarded one is gone with it.
void SettleReset(FORM_RECORD& Form, bool Saved) {
  gSystemResetNeeded |= Saved && Form.ResetWhenSaved;
  Form.ResetWhenSaved = false;
}

// Whether the question had another value than the saved one.
bool RevertQuestion(FORMSET_RECORD& FormSet, FORM_RECORD& Form, STATEMENT_RECORD& Question) {
  const Bytes Value = Question.BufferValue ? Question.ValueBytes() : BytesOf(Question.HiiValue.Value);
  // Without room for a copy the question is taken as changed, so that its driver hears of it all the same.
  const PoolBuffer Edited{Value.size()};
  if (Edited) {
    CopyMem(Edited.Data(), Value.data(), Value.size());
  }
  return !EFI_ERROR(QuestionValueRead(FormSet, Form, Question, VALUE_SOURCE_SAVED)) &&
         (!Edited || !BytesEqual(Edited.View(), Value));
}

// A copy that the pool has no room for leaves the changes pending.
EFI_STATUS DiscardForm(FORMSET_RECORD& FormSet, FORM_RECORD& Form) {
  if (!Form.PendingChanges) {
    return EFI_SUCCESS;
  }
  for (const FORM_STORAGE_REQUEST& FormRequest : Form.StorageRequests) {
    RETURN_IF_ERROR(FormStorageSync(FormRequest, SyncDirection::SavedToEdit));
    // The first round takes every question back, so the driver hears of each only once.
    DiscardNotifyDriver(FormSet, Form);
  }
  Form.PendingChanges = false;
  SettleReset(Form, false);
  return EFI_SUCCESS;
}

EFI_STATUS DiscardFormSet(FORMSET_RECORD& FormSet) {
  if (!FormSetHasPendingChanges(FormSet)) {
    return EFI_SUCCESS;
  }
  for (STORAGE_RECORD& Storage : FormSet.Storages) {
    if (Storage.Request.RequestElementCount != 0) {
      RETURN_IF_ERROR(StorageSyncCopies(Storage, SyncDirection::SavedToEdit));
    }
  }
  for (FORM_RECORD& Form : FormSet.Forms) {
    DiscardNotifyDriver(FormSet, Form);
    SettleReset(Form, false);
  }
  SetFormSetPendingChanges(FormSet, false);
  return EFI_SUCCESS;
}

// A saved copy that the pool has no room to bring level with what was sent leaves the changes pending, so that a
// later discard cannot bring back what the driver no longer holds; sending them again does no harm.
EFI_STATUS SubmitForm(FORMSET_RECORD& FormSet, FORM_RECORD& Form) {
  RETURN_IF_ERROR(NoSubmitChecksRun(FormSet, &Form));
  if (!Form.PendingChanges) {
    return EFI_SUCCESS;
  }
  for (const FORM_STORAGE_REQUEST& FormRequest : Form.StorageRequests) {
    RETURN_IF_ERROR(StorageSend(FormSet, *FormRequest.Storage, FormRequest.Request));
    RETURN_IF_ERROR(FormStorageSync(FormRequest, SyncDirection::EditToSaved));
  }
  Form.PendingChanges = false;
  SettleReset(Form, true);
  return EFI_SUCCESS;
}

EFI_STATUS SubmitFormSet(FORMSET_RECORD& FormSet) {
  RETURN_IF_ERROR(NoSubmitChecksRun(FormSet, nullptr));
  if (!FormSetHasPendingChanges(FormSet)) {
    return EFI_SUCCESS;
  }
  for (STORAGE_RECORD& Storage : FormSet.Storages) {
    if (Storage.Request.RequestElementCount != 0) {
      RETURN_IF_ERROR(StorageSend(FormSet, Storage, Storage.Request));
      RETURN_IF_ERROR(StorageSyncCopies(Storage, SyncDirection::EditToSaved));
    }
  }
  for (FORM_RECORD& Form : FormSet.Forms) {
    SettleReset(Form, true);
  }
  SetFormSetPendingChanges(FormSet, false);
  return EFI_SUCCESS;
}

// Submits or discards every retained form set, and releases those that are then settled and not being shown.
EFI_STATUS SettleSystem(EFI_STATUS (*Settle)(FORMSET_RECORD&)) {
  const RetainedFormSetsPin Pin;
  EFI_STATUS FirstError = EFI_SUCCESS;
  for (FORMSET_RECORD& FormSet : gRetainedFormSetList) {
    if (FormSet.ReleaseDue) {
      continue;
    }
    // A check can also hold in a form set that nobody has changed, and then nothing is lost.
    if (const EFI_STATUS Status = Settle(FormSet); EFI_ERROR(Status) && FormSetHasPendingChanges(FormSet)) {
      FirstError = EFI_ERROR(FirstError) ? FirstError : Status;
    } else if (!HandleInSavedContext(FormSet.PackageListHandle)) {
      RetainedFormSetRelease(FormSet);
    }
  }
  return FirstError;
}

}  // namespace

EFI_STATUS QuestionChecksRun(FORMSET_RECORD& FormSet, FORM_RECORD& Form, STATEMENT_RECORD& Question, CheckKind Kind) {
  for (EXPRESSION_RECORD& Check :
       Kind == CheckKind::Inconsistent ? Question.InconsistentChecks : Question.NoSubmitChecks) {
    RETURN_IF_ERROR(EvaluateIfrExpression(FormSet, &Form, Check));
    if (!Check.Result.IsTrue()) {
      continue;
    }
    // A notice that the pool has no room for is left out; the check holds all the same.
    if (Check.ErrorText != 0) {
      if (const PoolString Error = BrowserStringGetOrNull(Check.ErrorText, FormSet.PackageListHandle)) {
        PopUpNotice(Error.get());
      }
    }
    return EFI_NOT_READY;
  }
  return EFI_SUCCESS;
}

EFI_STATUS NoSubmitChecksRun(FORMSET_RECORD& FormSet, const FORM_RECORD* Form) {
  for (FORM_RECORD& Checked : FormSet.Forms) {
    if (Form != nullptr && Form != &Checked) {
      continue;
    }
    for (STATEMENT_RECORD& Question : Checked.Statements) {
      RETURN_IF_ERROR(QuestionChecksRun(FormSet, Checked, Question, CheckKind::NoSubmit));
    }
  }
  return EFI_SUCCESS;
}

void DiscardNotifyDriver(FORMSET_RECORD& FormSet, FORM_RECORD& Form) {
  if (!Form.PendingChanges) {
    return;
  }
  for (STATEMENT_RECORD& Question : Form.Statements) {
    if (Question.HasEditCopy() && Question.Operand != EFI_IFR_PASSWORD_OP && RevertQuestion(FormSet, Form, Question)) {
      QuestionTextPublish(FormSet, Question);
      QuestionCallback(FormSet, Question, EFI_BROWSER_ACTION_CHANGED);
    }
  }
}

EFI_STATUS ChangesDiscard(FORMSET_RECORD* FormSet, FORM_RECORD* Form, SETTING_SCOPE Scope) {
  switch (Scope) {
    case SCOPE_FORM: return DiscardForm(*FormSet, *Form);
    case SCOPE_FORMSET: return DiscardFormSet(*FormSet);
    case SCOPE_SYSTEM: return SettleSystem(DiscardFormSet);
    default: return EFI_UNSUPPORTED;
  }
}

EFI_STATUS ChangesSubmit(FORMSET_RECORD* FormSet, FORM_RECORD* Form, SETTING_SCOPE Scope) {
  switch (Scope) {
    case SCOPE_FORM: return SubmitForm(*FormSet, *Form);
    case SCOPE_FORMSET: return SubmitFormSet(*FormSet);
    case SCOPE_SYSTEM: return SettleSystem(SubmitFormSet);
    default: return EFI_UNSUPPORTED;
  }
}

}  // namespace Lorimel
