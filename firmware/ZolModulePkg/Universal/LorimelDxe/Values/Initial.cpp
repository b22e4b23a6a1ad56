// Filling the storages and the questions of a form set that is about to be shown.
#include "LorimelDxe/Values/Initial.h"

#include "LorimelDxe/Display/BrowseLoop.h"
#include "LorimelDxe/Expression/Evaluate.h"
#include "LorimelDxe/FormSet/Retained.h"
#include "LorimelDxe/Values/Defaults.h"
#include "LorimelDxe/Values/Question.h"

namespace Lorimel {
namespace {

// This holds even when nothing is pending: a page that has just rebuilt its forms has written its values only there.
// What another form set has saved since is not undone, though. Not found when there is nothing to take over. Running
// out of pool fails the new parse, and the earlier one keeps what is pending.
EFI_STATUS TakeOverStorage(const FORMSET_RECORD& FormSet, STORAGE_RECORD& Storage, const FORMSET_RECORD* Earlier) {
  const STORAGE_RECORD* Former = Earlier != nullptr ? FindStorageById(*Earlier, Storage.VarStoreId) : nullptr;
  if (Former == nullptr) {
    return EFI_NOT_FOUND;
  }
  if (const EFI_STATUS Status = StorageCopyFrom(Storage, *Former); EFI_ERROR(Status)) {
    return Status == EFI_OUT_OF_RESOURCES ? Status : EFI_NOT_FOUND;
  }
  if (Earlier->StoreSendsSeen != gStoreSends && StorageFollow(FormSet, Storage) == EFI_OUT_OF_RESOURCES) {
    return EFI_OUT_OF_RESOURCES;
  }
  return EFI_SUCCESS;
}

// A storage that cannot be read gets defaults in its place, but one that could not be read for lack of pool would then
// show them as the driver's values, and a save would hand them to it.
EFI_STATUS LoadOrDefaultStorage(FORMSET_RECORD& FormSet, STORAGE_RECORD& Storage) {
  if (const EFI_STATUS Status = StorageLoad(FormSet, Storage); Status == EFI_OUT_OF_RESOURCES) {
    return Status;
  } else if (EFI_ERROR(Status)) {
    RETURN_IF_ERROR(DefaultsApply(&FormSet, nullptr, EFI_HII_DEFAULT_CLASS_STANDARD, SCOPE_FORMSET,
                                  DEFAULT_TARGET_STORAGE, &Storage, true));
  }
  return StorageSyncCopies(Storage, SyncDirection::EditToSaved);
}

}  // namespace

EFI_STATUS FormSetSettingsInit(FORMSET_RECORD& FormSet) {
  RETURN_IF_ERROR(DefaultsApply(&FormSet, nullptr, EFI_HII_DEFAULT_CLASS_STANDARD, SCOPE_FORMSET,
                                DEFAULT_TARGET_UNSTORED, nullptr, true));

  const FORMSET_RECORD* Earlier = EarlierParseOf(FormSet);
  for (STORAGE_RECORD& Storage : FormSet.Storages) {
    const EFI_STATUS Status = TakeOverStorage(FormSet, Storage, Earlier);
    RETURN_IF_ERROR(Status == EFI_NOT_FOUND ? LoadOrDefaultStorage(FormSet, Storage) : Status);
  }
  for (FORM_RECORD& Form : FormSet.Forms) {
    const FORM_RECORD* Former = Earlier != nullptr ? FindFormById(*Earlier, Form.FormId) : nullptr;
    Form.PendingChanges = Former != nullptr && Former->PendingChanges;
    Form.ResetWhenSaved = Former != nullptr && Former->ResetWhenSaved;
  }
  return EFI_SUCCESS;
}

EFI_STATUS FormSetTakeOver(FORMSET_RECORD& FormSet, const FORMSET_RECORD& Newer) {
  for (STORAGE_RECORD& Storage : FormSet.Storages) {
    const STORAGE_RECORD* Taken = FindStorageById(Newer, Storage.VarStoreId);
    if (const EFI_STATUS Status = Taken != nullptr ? StorageCopyFrom(Storage, *Taken) : EFI_SUCCESS;
        Status == EFI_OUT_OF_RESOURCES) {
      return Status;
    }
  }
  for (FORM_RECORD& Form : FormSet.Forms) {
    if (const FORM_RECORD* Taken = FindFormById(Newer, Form.FormId)) {
      Form.PendingChanges = Taken->PendingChanges;
      Form.ResetWhenSaved = Taken->ResetWhenSaved;
    }
  }
  return EFI_SUCCESS;
}

// Only the questions of the shown form hear from the driver, which tells each form's questions as it is shown.
EFI_STATUS FormValuesLoad(BROWSER_SELECTION* Selection, FORMSET_RECORD& FormSet, FORM_RECORD& Form) {
  const bool AsksDriver = Selection != nullptr && Selection->ShownForm == &Form;
  const ConditionWalk Walk;
  for (STATEMENT_RECORD& Question : Form.Statements) {
    const BROWSER_VALUE Before = Question.HiiValue;
    RETURN_IF_ERROR(QuestionValueRead(FormSet, Form, Question, VALUE_SOURCE_EDIT));
    if (QuestionValueDiffers(Question, Before)) {
      ConditionInputsChanged();
    }
    QuestionTextPublish(FormSet, Question);
    if (AsksDriver && Question.WantsCallback()) {
      RunQuestionCallbacks(*Selection, &Question, EFI_BROWSER_ACTION_RETRIEVE, true);
    }
  }
  return EFI_SUCCESS;
}

EFI_STATUS FormSetValuesLoad(BROWSER_SELECTION* Selection, FORMSET_RECORD& FormSet) {
  for (FORM_RECORD& Form : FormSet.Forms) {
    RETURN_IF_ERROR(FormValuesLoad(Selection, FormSet, Form));
  }
  return EFI_SUCCESS;
}

}  // namespace Lorimel
