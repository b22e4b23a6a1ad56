// The configuration access behind the sample forms.
#include <Library/DebugLib.h>
#include <Library/HiiLib.h>
#include <Library/UefiLib.h>
#include <Protocol/HiiConfigAccess.h>

#include "SampleForms/SampleForms.h"

namespace SampleForms {

constinit SETTINGS gSettings;
CHAR16 gDriverPassword[9];
EFI_HII_HANDLE gPackages;

namespace {

using Self = EFI_HII_CONFIG_ACCESS_PROTOCOL::Self;

bool mAwaitsNewPassword = false;

bool AsksOnlyForTicks(const CHAR16* Request) {
  const CHAR16* Element = StrFind(Request, u"&OFFSET=");
  return Element != nullptr && StrFind(Element + 1, u"&OFFSET=") == nullptr &&
         StrParseHexU64(Element + StrLen(u"&OFFSET=")) == offsetof(SETTINGS, Ticks);
}

EFI_STATUS ExtractConfig(Self* /*This*/, const CHAR16* Request, const CHAR16** Progress, CHAR16** Results) {
  *Progress = Request;
  if (Request == nullptr) {
    return EFI_NOT_FOUND;
  }
  gSettings.Ticks += AsksOnlyForTicks(Request) ? 1 : 0;
  return gHiiRoutingProtocol->BlockToConfig(gHiiRoutingProtocol, Request, BytesOf(gSettings).data(), sizeof(gSettings),
                                            Results, Progress);
}

EFI_STATUS RouteConfig(Self* /*This*/, const CHAR16* Configuration, const CHAR16** Progress) {
  UINTN Size = sizeof(gSettings);
  RETURN_IF_ERROR(gHiiRoutingProtocol->ConfigToBlock(gHiiRoutingProtocol, Configuration,
                                                     MutableBytesOf(gSettings).data(), &Size, Progress));
  DEBUG(ERRLVL_INFO, "Sample: turbo %d, speed %d, retries %d, order %d%d%d\n", gSettings.Turbo, gSettings.Speed,
        gSettings.Retries, gSettings.Order[0], gSettings.Order[1], gSettings.Order[2]);
  return EFI_SUCCESS;
}

// The old password opens the way for one new one. The id 0 calls the change off.
EFI_STATUS TakePassword(EFI_STRING_ID Id) {
  const bool IsNew = std::exchange(mAwaitsNewPassword, false);
  if (Id == 0) {
    return EFI_SUCCESS;
  }
  const PoolString Password = HiiStringGet(gPackages, Id);
  if (IsNew) {
    StrCopy(gDriverPassword, Password.get());
    return EFI_SUCCESS;
  }
  mAwaitsNewPassword = StrCompare(Password.get(), gDriverPassword) == 0;
  return mAwaitsNewPassword ? EFI_SUCCESS : EFI_NOT_READY;
}

EFI_STATUS Callback(Self* /*This*/, EFI_BROWSER_ACTION Action, EFI_QUESTION_ID QuestionId, UINT8 /*Type*/,
                    EFI_IFR_TYPE_VALUE* Value, EFI_BROWSER_ACTION_REQUEST* ActionRequest) {
  if (QuestionId == QUESTION_DRIVER_PASSWORD && Action == EFI_BROWSER_ACTION_CHANGING) {
    return TakePassword(Value->string);
  }
  if (QuestionId == QUESTION_DISMISS && Action == EFI_BROWSER_ACTION_CHANGED) {
    *ActionRequest = EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD_EXIT;
    return EFI_SUCCESS;
  }
  return EFI_UNSUPPORTED;
}

constexpr EFI_HII_CONFIG_ACCESS_PROTOCOL CONFIG_ACCESS{ExtractConfig, RouteConfig, Callback};
constexpr FixedDevicePath PATH{HARDWARE_VENDOR_DEVICE_PATH{.Guid = MAIN_FORM_SET_GUID}};

EFI_STATUS Entry(EFI_HANDLE /*ImageHandle*/, EFI_SYSTEM_TABLE* /*SystemTable*/) {
  EFI_HANDLE Handle = nullptr;
  RETURN_IF_ERROR(InstallProtocols(Handle, PATH.Get(), &CONFIG_ACCESS));
  gPackages = HiiPackagesAdd(&MAIN_FORM_SET_GUID, Handle, {gForms, gStrings});
  return gPackages != nullptr ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

constexpr EFI_IMAGE_ENTRY_POINT CONSTRUCTORS[] = {DebugPortLibInit, BootServicesTableInit, RuntimeServicesTableInit,
                                                  HiiServicesInit};

}  // namespace

constinit const DRIVER_IMAGE gImage{.Constructors = CONSTRUCTORS, .Entry = Entry};

}  // namespace SampleForms
