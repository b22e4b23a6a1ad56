// The driver health page: an entry for each record, and one that repairs them all.

#include "Halvane/Pages/DriverHealth.h"

#include <Guid/SetupFormSets.h>
#include <Library/DebugLib.h>
#include <Library/DevicePathLib.h>
#include <Library/GenericBdsLib/DisplayText.h>
#include <Library/IfrForms.h>

#include "Halvane/Pages/ComponentNames.h"
#include "Halvane/Pages/HealthRecords.h"
#include "Halvane/String.h"

namespace Halvane {
namespace {

enum : UINT16 { LABEL_STATUS = 0x2000, LABEL_STATUS_END, LABEL_REPAIR = 0x3000, LABEL_REPAIR_END };

constexpr EFI_QUESTION_ID QUESTION_FIRST_RECORD = 0x2000;
constexpr EFI_QUESTION_ID QUESTION_REPAIR_ALL = 0x3000;
constexpr UINTN MAX_LISTED_RECORDS = QUESTION_REPAIR_ALL - QUESTION_FIRST_RECORD;

constexpr UINTN ENTRY_TEXT_CAPACITY = 256;
constexpr CHAR16 SEPARATOR[] = u"    ";

// clang-format off
constexpr Ifr::Code DriverHealthForms() {
  using namespace Ifr;
  return FormSet(SETUP_HEALTH_FORMSET_GUID, STR_DRIVER_HEALTH_TITLE, STR_DEVICE_MANAGER_EMPTY, {
      DefaultStores(),
      Form(FORM_DRIVER_HEALTH, STR_DRIVER_HEALTH_TITLE, {
          Labels(LABEL_STATUS, LABEL_STATUS_END),
          Subtitle(STR_BOOT_MANAGER_EMPTY),
          Labels(LABEL_REPAIR, LABEL_REPAIR_END),
          Subtitle(STR_BOOT_MANAGER_EMPTY),
          Subtitle(STR_MENU_KEYS),
          Subtitle(STR_BOOT_MANAGER_EMPTY),
      }),
  });
}
// clang-format on

PoolString StatusText(EFI_DRIVER_HEALTH_STATUS Status) {
  static constexpr EFI_STRING_ID TEXTS[] = {
      STR_HEALTH_HEALTHY, STR_HEALTH_REPAIR_REQUIRED,    STR_HEALTH_CONFIGURATION_REQUIRED,
      STR_HEALTH_FAILED,  STR_HEALTH_RECONNECT_REQUIRED, STR_HEALTH_REBOOT_REQUIRED,
  };
  return LookupBdsString(TEXTS[Status < std::size(TEXTS) ? Status : EfiDriverHealthStatusHealthy]);
}

// The driver, its controller, and the driver's first message or else the status, as far as they fit.
EFI_STRING_ID NewEntryString(const SetupPage& Page, const DRIVER_HEALTH_RECORD& Record) {
  CHAR16 Text[ENTRY_TEXT_CAPACITY] = {};
  const auto Append = [&Text](const CHAR16* Separator, const CHAR16* Piece) {
    if (Piece != nullptr) {
      const std::span<CHAR16> Rest = std::span{Text}.subspan(StrLen(Text));
      // An empty separator would still print as a blank.
      if (*Separator != 0) {
        UnicodeFormat(Rest.data(), Rest.size_bytes(), u"%s%s", Separator, Piece);
      } else {
        UnicodeFormat(Rest.data(), Rest.size_bytes(), u"%s", Piece);
      }
    }
  };

  const CHAR16* Name = nullptr;
  if (!EFI_ERROR(LookupDriverName(Record.DriverHandle, &Name))) {
    Append(u"", Name);
  } else {
    Append(u"", DevicePathToDisplayText(DevicePathOfHandle(Record.DriverHandle)).get());
  }
  if (!EFI_ERROR(LookupControllerName(Record.DriverHandle, Record.ControllerHandle, Record.ChildHandle, &Name))) {
    Append(SEPARATOR, Name);
  }
  if (const PoolString Message = Record.MessageList ? HealthMessageText(Record.MessageList[0]) : nullptr) {
    Append(SEPARATOR, Message.get());
  } else {
    Append(u"", StatusText(Record.HealthStatus).get());
  }
  return Page.NewString(Text);
}

void CloseAndUpdate(const SetupPage& Page, const FormSection& Section) {
  HiiOpCodeEnd(Section);
  const EFI_STATUS Status = Page.Update(FORM_DRIVER_HEALTH, Section);
  ASSERT(Status != EFI_NOT_FOUND && Status != EFI_BUFFER_TOO_SMALL);
}

void ListRecords(const SetupPage& Page, const HealthRecords& Records) {
  const FormSection Section{LABEL_STATUS, LABEL_STATUS_END};
  HiiOpCodeSubtitle(Section, STR_HEALTH_STATUS_LIST, 0, 0, /*Scope=*/true);
  for (UINTN Index = 0; Index < std::min(Records.size(), MAX_LISTED_RECORDS); ++Index) {
    HiiOpCodeAction(Section, QUESTION_FIRST_RECORD + Index, NewEntryString(Page, Records[Index]), STR_REPAIR_ONE_HELP,
                    EFI_IFR_FLAG_CALLBACK, 0);
  }
  CloseAndUpdate(Page, Section);
}

void OfferRepairOfAll(const SetupPage& Page) {
  const FormSection Section{LABEL_REPAIR, LABEL_REPAIR_END};
  HiiOpCodeSubtitle(Section, STR_REPAIR_ALL, 0, 0, /*Scope=*/true);
  if (AllDriversHealthy()) {
    HiiOpCodeAction(Section, 0, STR_PLATFORM_HEALTHY, STR_REPAIR_PLATFORM_HELP, EFI_IFR_FLAG_READ_ONLY, 0);
  } else {
    HiiOpCodeAction(Section, QUESTION_REPAIR_ALL, STR_REPAIR_PLATFORM, STR_REPAIR_PLATFORM_HELP, EFI_IFR_FLAG_CALLBACK,
                    0);
  }
  CloseAndUpdate(Page, Section);
}

// False when the user asked for no repair.
bool ShowAndRepair(SetupPage& Page) {
  // The device manager's own list of that GUID is still there; the driver handle tells the two apart.
  if (EFI_ERROR(Page.AddPackages(FormsPackageOf<DriverHealthForms>, SETUP_DEVICES_FORMSET_GUID))) {
    return false;
  }
  const ScopeExit Remove{[&Page] { Page.RemovePackages(); }};
  const HealthRecords Records = CollectHealthRecords();
  ListRecords(Page, Records);
  OfferRepairOfAll(Page);

  gPageQuestionKey = 0;
  Page.Show(FORM_DRIVER_HEALTH);
  if (gPageQuestionKey == QUESTION_REPAIR_ALL) {
    RepairAllControllers(Records);
  } else if (gPageQuestionKey >= QUESTION_FIRST_RECORD) {
    RepairAllControllers({&Records[gPageQuestionKey - QUESTION_FIRST_RECORD], 1});
  } else {
    return false;
  }
  return true;
}

}  // namespace

EFI_STATUS DriverHealthQuestionCallback(const EFI_HII_CONFIG_ACCESS_PROTOCOL* /*This*/, EFI_BROWSER_ACTION Action,
                                        EFI_QUESTION_ID QuestionId, UINT8 /*Type*/, EFI_IFR_TYPE_VALUE* Value,
                                        EFI_BROWSER_ACTION_REQUEST* ActionRequest) {
  RETURN_IF_ERROR(CheckCallback({EFI_BROWSER_ACTION_CHANGED}, Action, Value, ActionRequest));
  gPageQuestionKey = QuestionId;
  *ActionRequest = EFI_BROWSER_ACTION_REQUEST_EXIT;
  return EFI_SUCCESS;
}

void ShowDriverHealthPage(SetupPage& Page) {
  while (ShowAndRepair(Page)) {
  }
}

}  // namespace Halvane
