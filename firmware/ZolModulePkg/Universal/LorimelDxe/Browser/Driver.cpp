// The browser's entry: it publishes its protocols and stays resident.
#include "LorimelDxe/Browser/Driver.h"

#include "LorimelDxe/Browser/Context.h"
#include "LorimelDxe/Browser/Control.h"
#include "LorimelDxe/Browser/FormBrowser.h"
#include "LorimelDxe/Browser/Texts.h"
#include "LorimelDxe/FormSet/Retained.h"
#include "LorimelDxe/FormSet/Services.h"

#include <Library/HiiServicesLib.h>
#include <Library/UefiLib.h>

namespace Lorimel {
namespace {

struct BROWSER_DRIVER_RECORD {
  UINTN Signature = Signature32("FBDV");
  EFI_FORM_BROWSER2_PROTOCOL FormBrowser{SendForm, BrowserCallback};
  FORM_BROWSER_CONTROL_PROTOCOL BrowserControl{SetSettingScope, RegisterBrowserHotKey, SetExitHandler,
                                               ConfirmPendingChanges};
};

constinit BROWSER_DRIVER_RECORD gBrowserDriver;

constexpr EFI_IMAGE_ENTRY_POINT CONSTRUCTORS[] = {DebugPortLibInit, BootServicesTableInit, RuntimeServicesTableInit,
                                                  HiiServicesInit, UefiLibInit};

template <typename Protocol>
const Protocol* LocateRequired() {
  const Protocol* Interface = LocateProtocol<Protocol>();
  ASSERT(Interface != nullptr);
  return Interface;
}

EFI_STATUS RegisterDefaultHotKey(UINT16 ScanCode, UINT32 Action, EFI_STRING_ID Help) {
  const EFI_INPUT_KEY Key{.ScanCode = ScanCode};
  const PoolString Text = BrowserTextGetOrNull(Help);
  return Text ? RegisterBrowserHotKey(&Key, Action, EFI_HII_DEFAULT_CLASS_STANDARD, Text.get()) : EFI_OUT_OF_RESOURCES;
}

// What was kept of forms that are gone goes too, unsubmitted edits included. The browsing loop looks after those shown.
EFI_STATUS FormPackageRemoveNotify(UINT8 /*PackageType*/, const EFI_GUID* /*PackageGuid*/,
                                   const EFI_HII_PACKAGE_HEADER* /*Package*/, EFI_HII_HANDLE Handle,
                                   EFI_HII_DATABASE_NOTIFY_TYPE /*NotifyType*/) {
  if (!HandleInSavedContext(Handle)) {
    while (FORMSET_RECORD* Kept = RetainedFormSetFind(Handle)) {
      RetainedFormSetRelease(*Kept);
    }
  }
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS BrowserDriverEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* /*SystemTable*/) {
  gBrowserHiiDatabase = LocateRequired<EFI_HII_DATABASE_PROTOCOL>();
  gBrowserHiiString = LocateRequired<EFI_HII_STRING_PROTOCOL>();
  gBrowserConfigRouting = LocateRequired<EFI_HII_CONFIG_ROUTING_PROTOCOL>();
  // A failed entry takes back what it published, so that nothing outside points into the image when it is unloaded.
  RETURN_IF_ERROR(RegisterBrowserTexts(ImageHandle));
  RETURN_IF_ERROR(RegisterDefaultHotKey(SCAN_F10, KEY_ACTION_SUBMIT, STR_HOT_KEY_SAVE));
  RETURN_IF_ERROR(RegisterDefaultHotKey(SCAN_F9, KEY_ACTION_DEFAULT, STR_HOT_KEY_DEFAULTS));
  EFI_HANDLE Registration = nullptr;
  RETURN_IF_ERROR(gBrowserHiiDatabase->RegisterPackageNotify(gBrowserHiiDatabase, EFI_HII_PACKAGE_FORMS, nullptr,
                                                             FormPackageRemoveNotify,
                                                             EFI_HII_DATABASE_NOTIFY_REMOVE_PACK, &Registration));

  EFI_HANDLE BrowserHandle = nullptr;
  EFI_STATUS Status = InstallProtocols(BrowserHandle, &gBrowserDriver.FormBrowser);
  if (!EFI_ERROR(Status)) {
    Status = InstallOnNewHandle(&gBrowserDriver.BrowserControl);
    if (EFI_ERROR(Status)) {
      UninstallProtocols(BrowserHandle, &gBrowserDriver.FormBrowser);
    }
  }
  if (EFI_ERROR(Status)) {
    gBrowserHiiDatabase->UnregisterPackageNotify(gBrowserHiiDatabase, Registration);
  }
  return Status;
}

constinit const DRIVER_IMAGE gLorimelImage{
    .Constructors = CONSTRUCTORS,
    .Entry = BrowserDriverEntry,
};

}  // namespace Lorimel
