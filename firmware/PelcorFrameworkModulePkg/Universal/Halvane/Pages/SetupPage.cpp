// Installing and showing a setup page.

#include "Halvane/Pages/SetupPage.h"

#include <Guid/SetupFormSets.h>
#include <Library/GenericBdsLib/Connect.h>
#include <Library/GenericBdsLib/Reset.h>
#include <Library/ProtocolLib.h>

#include "Halvane/String.h"

namespace Halvane {

EFI_QUESTION_ID gPageQuestionKey = 0;
EFI_FORM_BROWSER2_PROTOCOL* gBrowserProtocol = nullptr;
bool gAllDriversConnected = false;

void ConnectAllDriversOnce() {
  if (!gAllDriversConnected) {
    ConnectAllUntilNoNewDrivers();
    gAllDriversConnected = true;
  }
}

EFI_STATUS ShowFormSet(EFI_HII_HANDLE PackageHandle, const EFI_GUID* FormSetGuid, EFI_FORM_ID FormId) {
  EFI_BROWSER_ACTION_REQUEST ActionRequest = EFI_BROWSER_ACTION_REQUEST_NONE;
  const EFI_STATUS Status =
      gBrowserProtocol->SendForm(gBrowserProtocol, &PackageHandle, 1, FormSetGuid, FormId, nullptr, &ActionRequest);
  if (ActionRequest == EFI_BROWSER_ACTION_REQUEST_RESET) {
    SetResetPending();
  }
  return Status;
}

EFI_STATUS StubExtractConfig(const EFI_HII_CONFIG_ACCESS_PROTOCOL* /*This*/, const CHAR16* Request,
                             const CHAR16** Progress, CHAR16** Results) {
  if (Progress == nullptr || Results == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  *Progress = Request;
  return EFI_NOT_FOUND;
}

EFI_STATUS StubRouteConfig(const EFI_HII_CONFIG_ACCESS_PROTOCOL* /*This*/, const CHAR16* Configuration,
                           const CHAR16** Progress) {
  if (Configuration == nullptr || Progress == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  // The file explorer takes its values from the browser's copy when the user commits them, so a submit of its store
  // has nothing left to do. The boot maintenance pages store theirs themselves, through a routine of their own.
  const bool Known = HiiConfigHdrMatches(Configuration, &SETUP_MAINTENANCE_FORMSET_GUID, BMM_STORE_NAME) ||
                     HiiConfigHdrMatches(Configuration, &SETUP_FILE_BROWSE_FORMSET_GUID, FE_STORE_NAME);
  *Progress = Known ? Configuration + StrLen(Configuration) : Configuration;
  return Known ? EFI_SUCCESS : EFI_NOT_FOUND;
}

EFI_STATUS CheckCallback(std::initializer_list<EFI_BROWSER_ACTION> Handled, EFI_BROWSER_ACTION Action,
                         const EFI_IFR_TYPE_VALUE* Value, const EFI_BROWSER_ACTION_REQUEST* ActionRequest) {
  if (std::ranges::count(Handled, Action) == 0) {
    return EFI_UNSUPPORTED;
  }
  const bool Complete = Value != nullptr && (Action != EFI_BROWSER_ACTION_CHANGED || ActionRequest != nullptr);
  return Complete ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
}

EFI_STATUS SetupPage::Install() {
  return InstallProtocols(AccessHandle, VendorPath.Get(), &AccessProtocol);
}

void SetupPage::Uninstall() {
  RemovePackages();
  if (AccessHandle != nullptr) {
    UninstallProtocols(std::exchange(AccessHandle, nullptr), VendorPath.Get(), &AccessProtocol);
  }
}

EFI_STATUS SetupPage::AddPackages(HII_PACKAGE_BLOB Forms, const EFI_GUID& PackageListGuid) {
  PackageHandle = HiiPackagesAdd(&PackageListGuid, AccessHandle, {Forms, gBdsStrings});
  return PackageHandle != nullptr ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

void SetupPage::RemovePackages() {
  if (PackageHandle != nullptr) {
    HiiPackagesRemove(std::exchange(PackageHandle, nullptr));
  }
}

EFI_STRING_ID SetupPage::SetString(EFI_STRING_ID Id, const CHAR16* Text) const {
  return Text != nullptr ? HiiStringSet(PackageHandle, Id, Text) : 0;
}

}  // namespace Halvane
