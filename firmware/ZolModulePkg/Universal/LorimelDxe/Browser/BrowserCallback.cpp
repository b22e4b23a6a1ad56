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

EFI_STATUS WriteEditCopy(STORAGE_RECORD& Storage, const CHAR16* Elements) {
  if (!Storage.ConfigHeader) {
    return EFI_INVALID_PARAMETER;
  }
  const PoolString Response = PoolStringJoinOrNull({Storage.ConfigHeader.get(), u"&", Elements});
  return Response ? ResponseToStorage(Storage, Response.get()) : EFI_OUT_OF_RESOURCES;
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
                           : WriteEditCopy(*Storage, ResultsData);
}

}  // namespace Lorimel
