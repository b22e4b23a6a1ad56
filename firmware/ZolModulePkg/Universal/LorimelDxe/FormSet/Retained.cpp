// Keeping and releasing parsed form sets.
#include "LorimelDxe/FormSet/Retained.h"

#include "LorimelDxe/Browser/Context.h"

namespace Lorimel {
namespace {

UINTN mPinCount = 0;

bool IsParseOf(const FORMSET_RECORD& FormSet, EFI_HII_HANDLE HiiHandle, const EFI_GUID* FormSetGuid) {
  return !FormSet.ReleaseDue && FormSet.PackageListHandle == HiiHandle &&
         (FormSetGuid == nullptr || FormSet.FormSetGuid == *FormSetGuid);
}

}  // namespace

FORMSET_RECORD* RetainedFormSetFind(EFI_HII_HANDLE HiiHandle, const EFI_GUID* FormSetGuid) {
  return gRetainedFormSetList.Find([=](const FORMSET_RECORD& Kept) { return IsParseOf(Kept, HiiHandle, FormSetGuid); });
}

FORMSET_RECORD* EarlierParseOf(const FORMSET_RECORD& FormSet) {
  const bool Same =
      gRetainedFormSet != nullptr && IsParseOf(*gRetainedFormSet, FormSet.PackageListHandle, &FormSet.FormSetGuid);
  return Same ? gRetainedFormSet : nullptr;
}

void ShownFormSetRetain(FORMSET_RECORD& FormSet) {
  // Another form set of the same package list stays for as long as it has changes that would be lost.
  const FORMSET_RECORD* Earlier = EarlierParseOf(FormSet);
  for (FORMSET_RECORD& Kept : gRetainedFormSetList) {
    if (&Kept == Earlier || (Kept.PackageListHandle == FormSet.PackageListHandle && !FormSetHasPendingChanges(Kept))) {
      RetainedFormSetRelease(Kept);
    }
  }
  gRetainedFormSet = &gRetainedFormSetList.Append(FormSet);
}

void RetainedFormSetRelease(FORMSET_RECORD& FormSet) {
  if (FormSetInSavedContext(FormSet)) {
    return;
  }
  if (mPinCount != 0) {
    FormSet.ReleaseDue = true;
    return;
  }
  ListRemoveEntry(&FormSet.ListLinks);
  FreeFormSetRecord(FormSet);
}

bool AnyRetainedChangesPending() {
  const auto IsPending = [](const FORMSET_RECORD& Kept) { return !Kept.ReleaseDue && FormSetHasPendingChanges(Kept); };
  return gRetainedFormSetList.Find(IsPending) != nullptr;
}

RetainedFormSetsPin::RetainedFormSetsPin() {
  ++mPinCount;
}

RetainedFormSetsPin::~RetainedFormSetsPin() {
  --mPinCount;
  for (FORMSET_RECORD& Kept : gRetainedFormSetList) {
    if (Kept.ReleaseDue) {
      RetainedFormSetRelease(Kept);
    }
  }
}

}  // namespace Lorimel
