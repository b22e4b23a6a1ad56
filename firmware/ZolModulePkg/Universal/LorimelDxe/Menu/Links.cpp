// Following a link to a question, a form, or a form set of any driver.
#include "LorimelDxe/Browser/Texts.h"
#include "LorimelDxe/Display/PopUp.h"
#include "LorimelDxe/Expression/Evaluate.h"
#include "LorimelDxe/FormSet/Load.h"
#include "LorimelDxe/Menu/Navigation.h"

#include <Library/DevicePathLib.h>
#include <Library/HiiLib.h>
#include <Library/HiiRanges.h>
#include <Library/ProtocolLib.h>

namespace Lorimel {
namespace {

bool HoldsFormSet(const EFI_HII_PACKAGE_LIST_HEADER& List, const EFI_GUID& FormSetGuid) {
  for (const HiiPackage Package : PackagesOf(List)) {
    for (const IfrOp Op : OpCodesOf(Package)) {
      if (const auto* FormSet = Op.As<EFI_IFR_FORM_SET>(); FormSet != nullptr && FormSet->Guid == FormSetGuid) {
        return true;
      }
    }
  }
  return false;
}

// Null when no package list holds the target. Fails only when the pool has run out.
EFI_STATUS HiiHandleOfTarget(const FORMSET_RECORD& From, const EFI_HII_REF& Target, EFI_HII_HANDLE& HiiHandle) {
  HiiHandle = nullptr;
  if (Target.DevicePath == 0) {
    return HiiHandleFromFormSetGuid(Target.FormSetGuid, HiiHandle);
  }
  PoolBuffer Path;
  const EFI_STATUS Status = DevicePathOfString(From.PackageListHandle, Target.DevicePath, Path);
  if (!EFI_ERROR(Status)) {
    return HiiHandleFromDevicePath(*Path.As<EFI_DEVICE_PATH_PROTOCOL>(), HiiHandle);
  }
  return Status == EFI_OUT_OF_RESOURCES ? Status : EFI_SUCCESS;
}

void GoToForm(BROWSER_SELECTION& Selection, const EFI_HII_REF& Target, SELECTION_ACTION Action) {
  Selection.NextAction = Action;
  Selection.TargetFormId = Target.FormId;
  Selection.TargetQuestionId = Target.QuestionId;
  if (Selection.MenuHistoryEntry != nullptr) {
    MenuHistoryEnter(Selection, Selection.MenuHistoryEntry);
  }
}

// Where the target cannot be looked for, the user stays on the link and may try again.
void GoToFormSet(BROWSER_SELECTION& Selection, const EFI_HII_REF& Target) {
  EFI_HII_HANDLE HiiHandle = nullptr;
  if (EFI_ERROR(HiiHandleOfTarget(*Selection.ShownFormSet, Target, HiiHandle))) {
    return;
  }
  if (HiiHandle == nullptr) {
    Selection.NextAction = SELECTION_ACTION_EXIT;
    Selection.ChosenStatement = nullptr;
    return;
  }
  Selection.HiiHandle = HiiHandle;
  Selection.TargetFormSetGuid = Target.FormSetGuid;
  GoToForm(Selection, Target, SELECTION_ACTION_RELOAD_FORMSET);
}

bool IsFormHidden(FORMSET_RECORD& FormSet, EFI_FORM_ID FormId) {
  FORM_RECORD* Form = FindFormById(FormSet, FormId);
  return Form != nullptr && EvaluateConditionList(Form->SuppressExpression, FormSet, Form) != ConditionNone;
}

}  // namespace

bool FollowLink(const STATEMENT_RECORD& Link, BROWSER_SELECTION& Selection) {
  const EFI_HII_REF Target = Link.HiiValue.Value.ref;
  if (Target.DevicePath != 0 || Target.FormSetGuid != ZERO_GUID) {
    if (!Selection.ShownForm->IsModal) {
      GoToFormSet(Selection, Target);
    }
    return false;
  }

  if (Target.FormId != 0) {
    if (IsFormHidden(*Selection.ShownFormSet, Target.FormId)) {
      PopUpNotice(gTextFormSuppressed);
      return true;
    }
    GoToForm(Selection, Target, SELECTION_ACTION_SHOW_FORM);
    return false;
  }

  if (Target.QuestionId != 0) {
    Selection.TargetQuestionId = Target.QuestionId;
  }
  // The driver hears of a link only when the menu ends.
  if (Link.WantsCallback()) {
    Selection.NextAction = SELECTION_ACTION_SHOW_FORM;
    return false;
  }
  return Target.QuestionId != 0;
}

EFI_STATUS HiiHandleFromDevicePath(const EFI_DEVICE_PATH_PROTOCOL& DevicePath, EFI_HII_HANDLE& HiiHandle) {
  HiiHandle = nullptr;
  const PATH_MATCH Driver = LocateAlongPath<EFI_DEVICE_PATH_PROTOCOL>(&DevicePath);
  return Driver && DevicePathIsEnd(Driver.Rest) ? HiiHandleOfDriver(Driver.Handle, HiiHandle) : EFI_SUCCESS;
}

EFI_STATUS HiiHandleFromFormSetGuid(const EFI_GUID& FormSetGuid, EFI_HII_HANDLE& HiiHandle) {
  HiiHandle = nullptr;
  PoolVector<EFI_HII_HANDLE> HiiHandles;
  RETURN_IF_ERROR(AllHiiHandles(HiiHandles));
  for (EFI_HII_HANDLE Each : HiiHandles) {
    HiiPackageListPtr List;
    if (const EFI_STATUS Status = HiiPackageListExport(Each, List); EFI_ERROR(Status)) {
      return Status == EFI_OUT_OF_RESOURCES ? Status : EFI_SUCCESS;
    }
    if (HoldsFormSet(*List, FormSetGuid)) {
      HiiHandle = Each;
      break;
    }
  }
  return EFI_SUCCESS;
}

}  // namespace Lorimel
