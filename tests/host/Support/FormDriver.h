// A driver with a form set, which keeps its settings in plain containers and records what the browser asks of it. A
// program that uses it depends on the libraries Hii and UefiHiiLib.
//
//   FormDriver Driver;
//   Driver.Install(Ifr::FormSet(SOME_GUID, Driver.Text(u"Title"), 0, {Driver.BufferStore(1, 4), ...}));
#pragma once

#include <Library/IfrForms.h>
#include <Protocol/DevicePath.h>
#include <Protocol/HiiConfigAccess.h>
#include <Uefi/Types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

class FormDriver final : EFI_HII_CONFIG_ACCESS_PROTOCOL {
 public:
  static constexpr EFI_GUID STORE_GUID = "5B0E6D1A-73C4-4E8F-9A21-C6D4F0B7385E"_guid;
  static constexpr const CHAR16* STORE_NAME = u"Data";

  struct CALLBACK_CALL {
    EFI_BROWSER_ACTION Action;
    EFI_QUESTION_ID QuestionId;
    UINT8 Type;
    EFI_IFR_TYPE_VALUE* Value;
    EFI_BROWSER_ACTION_REQUEST* Request;
  };

  FormDriver();
  FormDriver(const FormDriver&) = delete;

  // The id of a text in the package list that Install or Update makes next.
  EFI_STRING_ID Text(const std::u16string& Wanted);

  // The declarations of the two stores that the driver serves, from Data and from Named.
  Ifr::Code BufferStore(EFI_VARSTORE_ID Id, UINT16 Size);
  static Ifr::Code NamedStore(EFI_VARSTORE_ID Id) { return Ifr::NameValueStore(STORE_GUID, Id); }

  void Install(const Ifr::Code& FormSets);
  void Update(const Ifr::Code& FormSets);
  void Uninstall();

  // The calls since the last time of asking. The headers of the two stores are written <Data> and <Named>:
  // "Extract <Data>&OFFSET=0&WIDTH=1", "Route <Named>&Mode=01", "CHANGED 2 = 5", "0x1000 7".
  std::vector<std::string> TakeCalls() { return std::exchange(Calls, {}); }

  std::u16string DataHeader() const;
  std::u16string NamedHeader() const;
  // The driver's device path as a form spells it.
  std::u16string PathText() const;

  // To be set before Install.
  bool HasConfigAccess = true;
  bool HasDevicePath = true;

  std::vector<UINT8> Data;
  std::map<std::u16string, std::u16string> Named;

  EFI_STATUS ExtractStatus = EFI_SUCCESS;
  EFI_STATUS RouteStatus = EFI_SUCCESS;
  std::function<void(std::u16string& Answer)> OnExtract;
  std::function<void()> OnRoute;
  // Without it every callback is unsupported.
  std::function<EFI_STATUS(const CALLBACK_CALL&)> OnCallback;

  EFI_HANDLE Handle = nullptr;
  EFI_HII_HANDLE HiiHandle = nullptr;

 private:
  static FormDriver& From(Self* This) { return *const_cast<FormDriver*>(static_cast<const FormDriver*>(This)); }

  EFI_STATUS Extract(const std::u16string& Request, CHAR16** Results);
  EFI_STATUS Route(const std::u16string& Response);
  EFI_STATUS Call(const CALLBACK_CALL& Arguments);
  void Record(const std::string& Service, std::u16string ConfigString);
  Ifr::Code PackageList(const Ifr::Code& FormSets) const;

  FixedDevicePath<HARDWARE_VENDOR_DEVICE_PATH> Path;
  std::vector<std::u16string> Texts;
  std::vector<std::string> Calls;
};
