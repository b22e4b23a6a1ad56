// What all setup pages share: how one is installed and shown, and how it learns what the user chose.
//
// A page leaves the browser through a link to a form that its form set lacks. The link's callback notes the question,
// the browser gives up with not-found, and whoever showed the page acts on the note.
#pragma once

#include <Library/HiiLib.h>
#include <Protocol/DevicePath.h>
#include <Protocol/HiiConfigAccess.h>

namespace Halvane {

// The question by which the user left the page shown last, or 0.
extern EFI_QUESTION_ID gPageQuestionKey;
extern EFI_FORM_BROWSER2_PROTOCOL* gBrowserProtocol;
extern bool gAllDriversConnected;

void ConnectAllDriversOnce();

// Shows a form set of any package list, by default its platform setup, and takes note when it asks for a reset.
EFI_STATUS ShowFormSet(EFI_HII_HANDLE PackageHandle, const EFI_GUID* FormSetGuid = nullptr, EFI_FORM_ID FormId = 0);

// The stores of the boot maintenance manager and of its file explorer.
inline constexpr CHAR16 BMM_STORE_NAME[] = u"BmmData";
inline constexpr CHAR16 FE_STORE_NAME[] = u"FeData";

// For the pages that have no store that the browser must read or write this way.
EFI_STATUS StubExtractConfig(const EFI_HII_CONFIG_ACCESS_PROTOCOL* This, const CHAR16* Request, const CHAR16** Progress,
                             CHAR16** Results);
EFI_STATUS StubRouteConfig(const EFI_HII_CONFIG_ACCESS_PROTOCOL* This, const CHAR16* Configuration,
                           const CHAR16** Progress);

using PageCallback = std::remove_pointer_t<decltype(EFI_HII_CONFIG_ACCESS_PROTOCOL::Callback)>;

// How a callback begins: unsupported for an action that it does not handle, invalid for one that lacks an argument.
EFI_STATUS CheckCallback(std::initializer_list<EFI_BROWSER_ACTION> Handled, EFI_BROWSER_ACTION Action,
                         const EFI_IFR_TYPE_VALUE* Value, const EFI_BROWSER_ACTION_REQUEST* ActionRequest);

// One form set on a handle of its own. It must not move while it is installed.
class SetupPage {
 public:
  constexpr SetupPage(const EFI_GUID& FormSetGuid, PageCallback* Callback,
                      decltype(EFI_HII_CONFIG_ACCESS_PROTOCOL::ExtractConfig) ExtractConfig = StubExtractConfig,
                      decltype(EFI_HII_CONFIG_ACCESS_PROTOCOL::RouteConfig) RouteConfig = StubRouteConfig)
      : FormSetGuid{FormSetGuid},
        VendorPath{HARDWARE_VENDOR_DEVICE_PATH{.Guid = FormSetGuid}},
        AccessProtocol{ExtractConfig, RouteConfig, Callback} {}
  SetupPage(const SetupPage&) = delete;
  SetupPage& operator=(const SetupPage&) = delete;

  // The page whose configuration access has been called.
  static const SetupPage* Of(const EFI_HII_CONFIG_ACCESS_PROTOCOL* This) {
    return PointerTo<SetupPage>(AddressOf(This) - std::bit_cast<UINTN>(&SetupPage::AccessProtocol));
  }

  // The handle, with its device path and configuration access. Uninstall removes the packages too, as far as either
  // exists.
  EFI_STATUS Install();
  void Uninstall();

  // The package list: the forms, and a copy of Halvane's strings that the page may change and add to.
  EFI_STATUS AddPackages(HII_PACKAGE_BLOB Forms) { return AddPackages(Forms, FormSetGuid); }
  EFI_STATUS AddPackages(HII_PACKAGE_BLOB Forms, const EFI_GUID& PackageListGuid);
  void RemovePackages();

  // In every language. A null text changes nothing, and gives id 0.
  EFI_STRING_ID SetString(EFI_STRING_ID Id, const CHAR16* Text) const;
  [[nodiscard]] EFI_STRING_ID NewString(const CHAR16* Text) const { return SetString(0, Text); }

  EFI_STATUS Update(EFI_FORM_ID FormId, const FormSection& Section) const {
    return Section.Update(PackageHandle, &FormSetGuid, FormId);
  }
  EFI_STATUS Show(EFI_FORM_ID FormId = 0) const { return ShowFormSet(PackageHandle, &FormSetGuid, FormId); }

  EFI_HANDLE AccessHandle = nullptr;
  EFI_HII_HANDLE PackageHandle = nullptr;

 private:
  EFI_GUID FormSetGuid;
  FixedDevicePath<HARDWARE_VENDOR_DEVICE_PATH> VendorPath;
  EFI_HII_CONFIG_ACCESS_PROTOCOL AccessProtocol;
};

}  // namespace Halvane
