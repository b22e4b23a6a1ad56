// BrowserCallback: a driver's access to the edit copies of the form set that is being shown.
#include "LorimelDxe/Browser/FormBrowser.h"
#include "LorimelDxe/Browser/Selection.h"
#include "LorimelDxe/FormSet/Strings.h"
#include "LorimelDxe/Values/Storage.h"

namespace Lorimel {
namespace {

// A buffer store is known by its GUID and its name, the others by their GUID alone.
STORAGE_RECORD* ChooseStorage(const FORMSET_RECORD& FormSet, const EFI_GUID* Guid, const CHAR16* Name) {
  if (Guid == nullptr) {
    return FormSet.Storages.First();
  }
  for (STORAGE_RECORD& Storage : FormSet.Storages) {
    if (Storage.StoreGuid != *Guid) {
      continue;
    }
    if (Storage.HoldsBuffer() && Name == nullptr) {
      return nullptr;
    }
    if (!Storage.HoldsBuffer() || StrCompare(Storage.Name.get(), Name) == 0) {
      return &Storage;
    }
  }
  return nullptr;
}

EFI_STATUS ReadEditCopy(const STORAGE_RECORD& Storage, UINTN& Size, CHAR16* Results) {
  if (Storage.Request.RequestElementCount == 0) {
    return EFI_SUCCESS;
  }
  PoolString Response;
  RETURN_IF_ERROR(StorageToResponse(Storage, Storage.Request, Response));

  const UINTN HeaderAndSeparator = StrLen(Storage.ConfigHeader.get()) + 1;
  const CHAR16* Elements = &Response[std::min(HeaderAndSeparator, StrLen(Response.get()))];
  const UINTN Room = std::exchange(Size, StrSize(Elements));
  if (Room < Size) {
    return EFI_BUFFER_TOO_SMALL;
  }
  StrCopy(Results, Elements);
  return EFI_SUCCESS;
}

// The values that the form's questions have in the storage, as a response; null when it has no question there.
EFI_STATUS FormValuesIn(const FORM_RECORD* Form, const STORAGE_RECORD& Storage, PoolString& Values) {
  const FORM_STORAGE_REQUEST* Own =
      Form != nullptr ? Form->StorageRequests.Find([&](const auto& Each) { return Each.Storage == &Storage; })
                      : nullptr;
  return Own != nullptr ? StorageToResponse(Storage, Own->Request, Values) : EFI_SUCCESS;
}

// A value of the shown form that the driver changes is pending, as if the user had changed it, so that what is saved
// is what the form shows. Values of other forms are not: a driver that builds a form fills in its values this way.
EFI_STATUS WriteEditCopy(FORM_RECORD* Shown, STORAGE_RECORD& Storage, const CHAR16* Elements) {
  if (!Storage.ConfigHeader) {
    return EFI_INVALID_PARAMETER;
  }
  const PoolString Response = PoolStringJoinOrNull({Storage.ConfigHeader.get(), u"&", Elements});
  PoolString Before;
  if (!Response) {
    return EFI_OUT_OF_RESOURCES;
  }
  RETURN_IF_ERROR(FormValuesIn(Shown, Storage, Before));
  RETURN_IF_ERROR(ResponseToStorage(Storage, Response.get()));
  // Without pool to compare the values the change is taken as made.
  PoolString After;
  if (Before && (EFI_ERROR(FormValuesIn(Shown, Storage, After)) || StrCompare(Before.get(), After.get()) != 0)) {
    Shown->PendingChanges = true;
  }
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS BrowserCallback(const EFI_FORM_BROWSER2_PROTOCOL* /*This*/, UINTN* ResultsDataSize, CHAR16* ResultsData,
                           BOOLEAN RetrieveData, const EFI_GUID* VariableGuid, const CHAR16* VariableName) {
  if (ResultsDataSize == nullptr || ResultsData == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if (gActiveSelection == nullptr) {
    return EFI_NOT_READY;
  }
  const FORMSET_RECORD& FormSet = *gActiveSelection->ShownFormSet;
  if (FormSet.Storages.Empty()) {
    return EFI_UNSUPPORTED;
  }
  STORAGE_RECORD* Storage = ChooseStorage(FormSet, VariableGuid, VariableName);
  if (Storage == nullptr) {
    return EFI_NOT_FOUND;
  }
  return RetrieveData != 0 ? ReadEditCopy(*Storage, *ResultsDataSize, ResultsData)
                           : WriteEditCopy(gActiveSelection->ShownForm, *Storage, ResultsData);
}

}  // namespace Lorimel
