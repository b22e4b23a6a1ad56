// The device manager's three forms: all devices, the network devices by address, and the form sets of one of those.

#include "Halvane/Pages/DeviceManager.h"

#include <Guid/SetupFormSets.h>
#include <Library/DebugLib.h>
#include <Library/HiiRanges.h>
#include <Library/IfrForms.h>
#include <Library/ProtocolLib.h>

#include "Halvane/Pages/DriverHealth.h"
#include "Halvane/Pages/HealthRecords.h"
#include "Halvane/Pages/NetworkDevices.h"
#include "Halvane/Pages/SetupPage.h"
#include "Halvane/String.h"

namespace Halvane {
namespace {

// Esc leads from each form to the one before it.
enum : EFI_FORM_ID { FORM_DEVICES = 0x1000, FORM_NETWORK_LIST, FORM_NETWORK_DEVICE };
constexpr EFI_FORM_ID FORM_ABSENT = 0x0FFF;

constexpr UINT16 LabelOf(EFI_FORM_ID FormId) {
  return FormId + 0x100;
}

constexpr EFI_QUESTION_ID QUESTION_DRIVER_HEALTH = 0x1111;
constexpr EFI_QUESTION_ID QUESTION_NETWORK_LIST = 0x3FFF;
// Each of these two begins a run of ids.
constexpr EFI_QUESTION_ID QUESTION_FIRST_ADDRESS = 0x2000;
constexpr EFI_QUESTION_ID QUESTION_FIRST_FORM_SET = 0x4000;
constexpr UINTN QUESTIONS_PER_RUN = 0x1000;

constexpr UINT16 SUBCLASS_SINGLE_USE = 3;

// clang-format off
constexpr Ifr::Code DeviceManagerForms() {
  using namespace Ifr;
  const Code Footer = {Subtitle(STR_DEVICE_MANAGER_EMPTY), Subtitle(STR_PRESS_ESC_TO_EXIT)};
  return FormSet(SETUP_DEVICES_FORMSET_GUID, STR_DEVICE_MANAGER_TITLE, STR_DEVICE_MANAGER_EMPTY, {
      Class(0),
      SubClass(SUBCLASS_SINGLE_USE),
      DefaultStores(),
      Form(FORM_DEVICES, STR_DEVICE_MANAGER_TITLE, {
          Subtitle(STR_DEVICES_LIST),
          // The labels that are bare numbers receive nothing.
          Label(0x01), Label(0x02), Label(0x04), Label(0x08), Label(0x10),
          Labels(LabelOf(FORM_DEVICES)),
          Subtitle(STR_DEVICE_MANAGER_EMPTY),
          Labels(0x40),
          Footer,
      }),
      Form(FORM_NETWORK_LIST, STR_NETWORK_LIST_TITLE, {
          Subtitle(STR_NETWORK_LIST_SUBTITLE),
          Labels(LabelOf(FORM_NETWORK_LIST)),
          Footer,
      }),
      Form(FORM_NETWORK_DEVICE, STR_NETWORK_DEVICE_TITLE, {
          Subtitle(STR_NETWORK_DEVICE_SUBTITLE),
          Labels(LabelOf(FORM_NETWORK_DEVICE)),
          Footer,
      }),
  });
}
// clang-format on

EFI_STATUS DeviceManagerQuestionCallback(const EFI_HII_CONFIG_ACCESS_PROTOCOL* /*This*/, EFI_BROWSER_ACTION Action,
                                         EFI_QUESTION_ID QuestionId, UINT8 /*Type*/, EFI_IFR_TYPE_VALUE* Value,
                                         EFI_BROWSER_ACTION_REQUEST* ActionRequest) {
  RETURN_IF_ERROR(CheckCallback({EFI_BROWSER_ACTION_CHANGING}, Action, Value, ActionRequest));
  gPageQuestionKey = QuestionId;
  return EFI_SUCCESS;
}

struct DEVICE_MANAGER_PRIVATE : SetupPage {
  using SetupPage::SetupPage;

  SetupPage Health{SETUP_HEALTH_FORMSET_GUID, DriverHealthQuestionCallback};
};

constinit DEVICE_MANAGER_PRIVATE gDeviceManagerPage{SETUP_DEVICES_FORMSET_GUID, DeviceManagerQuestionCallback};

// The form to show next, and the address whose form sets FORM_NETWORK_DEVICE lists.
EFI_FORM_ID gDeviceManagerFormId = FORM_DEVICES;
MAC_TEXT gSelectedMacText{};

// The list's first form set of the class, or of the old kind that has no classes. A malformed opcode ends the search.
std::optional<EFI_IFR_FORM_SET> FindFormSetOfClass(EFI_HII_HANDLE Handle, const EFI_GUID& SetupClassGuid) {
  HiiPackageListPtr List;
  if (EFI_ERROR(HiiPackageListExport(Handle, List))) {
    return std::nullopt;
  }
  for (const HiiPackage Package : PackagesOf(*List)) {
    for (const IfrOp Op : OpCodesOf(Package)) {
      if (Op.Type() != EFI_IFR_FORM_SET_OP) {
        continue;
      }
      const auto Classes = FormSetClassesOf(Op);
      if (!Classes) {
        return std::nullopt;
      }
      if (Op.After<EFI_IFR_FORM_SET>().empty() || std::ranges::count(*Classes, SetupClassGuid) != 0) {
        return *Op.As<EFI_IFR_FORM_SET>();
      }
    }
    if (OpCodesOf(Package).Malformed()) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// A string of another package list, as one of the page's.
EFI_STRING_ID CopyString(EFI_HII_HANDLE Handle, EFI_STRING_ID Id) {
  const PoolString Text = Id != 0 ? HiiStringGet(Handle, Id) : nullptr;
  return Text ? gDeviceManagerPage.NewString(Text.get()) : EFI_STRING_ID{STR_MISSING_STRING};
}

// The links of the current form, and what their question ids stand for.
class DeviceMenu {
 public:
  // Puts the links into the current form.
  void Publish() {
    ASSERT(HiiHandles != nullptr);
    for (UINTN Index = 0; HiiHandles[Index] != nullptr && Index < QUESTIONS_PER_RUN; ++Index) {
      if (const auto FormSet = FindFormSetOfClass(HiiHandles[Index], EFI_HII_PLATFORM_SETUP_FORMSET_GUID)) {
        AddDriver(Index, *FormSet);
      }
    }
    if (!HandleList{EFI_DRIVER_HEALTH_PROTOCOL::Guid}.empty()) {
      AddHealthLink();
    }
    gDeviceManagerPage.Update(gDeviceManagerFormId, Section);
  }

  [[nodiscard]] EFI_HII_HANDLE DriverOf(EFI_QUESTION_ID Id) const { return HiiHandles[Id - QUESTION_FIRST_FORM_SET]; }
  [[nodiscard]] const MAC_TEXT& AddressOf(EFI_QUESTION_ID Id) const { return Addresses[Id - QUESTION_FIRST_ADDRESS]; }

 private:
  void AddDriver(UINTN Index, const EFI_IFR_FORM_SET& FormSet) {
    const NETWORK_DEVICE_LIST Served = NetworkEntriesForHandle(HiiHandles[Index]);
    if (gDeviceManagerFormId == FORM_NETWORK_LIST) {
      std::ranges::for_each(Served, [this](const MAC_TEXT& Address) { AddMacListEntry(Address); });
    } else if (gDeviceManagerFormId == FORM_NETWORK_DEVICE) {
      if (std::ranges::count(Served, gSelectedMacText) != 0) {
        AddFormSetLink(Index, FormSet);
      }
    } else if (Served.empty()) {
      AddFormSetLink(Index, FormSet);
    } else if (!std::exchange(HasNetworkListLink, true)) {
      AddLink(QUESTION_NETWORK_LIST, STR_NETWORK_LIST_TITLE, STR_NETWORK_LIST_HELP);
    }
  }

  void AddFormSetLink(UINTN Index, const EFI_IFR_FORM_SET& FormSet) {
    const EFI_STRING_ID Title = CopyString(HiiHandles[Index], FormSet.FormSetTitle);
    AddLink(QUESTION_FIRST_FORM_SET + Index, Title, CopyString(HiiHandles[Index], FormSet.Help));
  }

  void AddMacListEntry(const MAC_TEXT& Address) {
    const UINTN Index = Addresses.size();
    if (Index < QUESTIONS_PER_RUN && std::ranges::count(Addresses, Address) == 0 && Addresses.Append(Address)) {
      AddLink(QUESTION_FIRST_ADDRESS + Index, gDeviceManagerPage.NewString(Address.data()), STR_NETWORK_DEVICE_HELP);
    }
  }

  void AddHealthLink() {
    const EFI_STRING_ID Verdict = AllDriversHealthy() ? STR_PLATFORM_HEALTHY : STR_PLATFORM_NOT_HEALTHY;
    HiiOpCodeSubtitle(Section, STR_DRIVER_HEALTH, 0, 0, /*Scope=*/false);
    AddLink(QUESTION_DRIVER_HEALTH, Verdict, STR_PLATFORM_HEALTH_HELP, FORM_DRIVER_HEALTH);
  }

  void AddLink(EFI_QUESTION_ID Id, EFI_STRING_ID Prompt, EFI_STRING_ID Help, EFI_FORM_ID Target = FORM_ABSENT) {
    HiiOpCodeGoto(Section, Target, Prompt, Help, EFI_IFR_FLAG_CALLBACK, Id);
  }

  FormSection Section{LabelOf(gDeviceManagerFormId)};
  PoolPtr<EFI_HII_HANDLE[]> HiiHandles = HiiHandlesGet(nullptr);
  NETWORK_DEVICE_LIST Addresses;
  bool HasNetworkListLink = false;
};

void PutAddressIntoTitle() {
  if (const PoolString Title = HiiStringGet(gDeviceManagerPage.PackageHandle, STR_NETWORK_DEVICE_TITLE)) {
    gDeviceManagerPage.SetString(STR_NETWORK_DEVICE_TITLE,
                                 PoolFormat(u"%s %s", Title.get(), gSelectedMacText.data()).get());
  }
}

}  // namespace

EFI_STATUS InstallDeviceManagerPages() {
  EFI_STATUS Status = gDeviceManagerPage.Install();
  ASSERT_EFI_ERROR(Status);
  Status = gDeviceManagerPage.Health.Install();
  ASSERT_EFI_ERROR(Status);
  return Status;
}

EFI_STATUS ShowDeviceManager() {
  gPageQuestionKey = 0;
  ConnectAllDriversOnce();
  // A new package list for each showing, so that the strings added for it do not pile up.
  RETURN_IF_ERROR(gDeviceManagerPage.AddPackages(FormsPackageOf<DeviceManagerForms>));
  const ScopeExit Remove{[] { gDeviceManagerPage.RemovePackages(); }};
  if (gDeviceManagerFormId == FORM_NETWORK_DEVICE) {
    PutAddressIntoTitle();
  }
  DeviceMenu Menu;
  Menu.Publish();
  EFI_STATUS Status = gDeviceManagerPage.Show(gDeviceManagerFormId);

  const EFI_QUESTION_ID Chosen = gPageQuestionKey;
  if (Chosen >= QUESTION_FIRST_FORM_SET) {
    Status = ShowFormSet(Menu.DriverOf(Chosen));
  } else if (Chosen == QUESTION_NETWORK_LIST) {
    gDeviceManagerFormId = FORM_NETWORK_LIST;
  } else if (Chosen >= QUESTION_FIRST_ADDRESS) {
    gSelectedMacText = Menu.AddressOf(Chosen);
    gDeviceManagerFormId = FORM_NETWORK_DEVICE;
  } else if (Chosen == QUESTION_DRIVER_HEALTH) {
    ShowDriverHealthPage(gDeviceManagerPage.Health);
  } else if (gDeviceManagerFormId != FORM_DEVICES) {
    --gDeviceManagerFormId;
  } else {
    return Status;
  }
  gPageQuestionKey = QUESTION_DEVICE_MANAGER;
  return Status;
}

}  // namespace Halvane
