// The boot manager page. An option's question id is its place in the list, from 1, counting those that are not shown.

#include "Halvane/Pages/BootManager.h"

#include <Guid/SetupFormSets.h>
#include <Library/GenericBdsLib/DisplayText.h>
#include <Library/GenericBdsLib/Enumerate.h>
#include <Library/GenericBdsLib/Reset.h>
#include <Library/IfrForms.h>
#include <Library/UefiLib.h>

#include "Halvane/BootSequence.h"
#include "Halvane/Pages/ConsoleMode.h"
#include "Halvane/Pages/Countdown.h"
#include "Halvane/Pages/LegacyGroups.h"
#include "Halvane/Pages/SetupPage.h"
#include "Halvane/String.h"

namespace Halvane {
namespace {

constexpr EFI_FORM_ID FORM_BOOT_MENU = 0x1000;
enum : UINT16 { LABEL_OPTIONS, LABEL_OPTIONS_END };

// clang-format off
constexpr Ifr::Code BootManagerForms() {
  using namespace Ifr;
  return FormSet(SETUP_BOOT_MENU_FORMSET_GUID, STR_BOOT_MANAGER_TITLE, STR_BOOT_MANAGER_EMPTY, {
      Class(0),
      SubClass(0),
      DefaultStores(),
      Form(FORM_BOOT_MENU, STR_BOOT_MANAGER_TITLE, {
          Subtitle(STR_BOOT_MANAGER_EMPTY),
          Subtitle(STR_BOOT_OPTION_MENU),
          Subtitle(STR_BOOT_MANAGER_EMPTY),
          Labels(LABEL_OPTIONS, LABEL_OPTIONS_END),
          Subtitle(STR_BOOT_MANAGER_EMPTY),
          Subtitle(STR_MENU_KEYS),
      }),
  });
}
// clang-format on

constexpr const CHAR16* LEGACY_GROUP_TITLES[LEGACY_GROUP_COUNT + 1] = {
    u"Legacy BEV",    u"Legacy Floppy", u"Legacy Hard Drive",       u"Legacy CD ROM",
    u"Legacy PCMCIA", u"Legacy USB",    u"Legacy Embedded Network", u"Legacy Unknown Device",
};

LIST_NODE gBootManagerOptions = EmptyList(gBootManagerOptions);
BDS_OPTION_RECORD* gChosenBootOption = nullptr;

EFI_STATUS BootManagerQuestionCallback(const EFI_HII_CONFIG_ACCESS_PROTOCOL* /*This*/, EFI_BROWSER_ACTION Action,
                                       EFI_QUESTION_ID QuestionId, UINT8 /*Type*/, EFI_IFR_TYPE_VALUE* Value,
                                       EFI_BROWSER_ACTION_REQUEST* ActionRequest) {
  RETURN_IF_ERROR(CheckCallback({EFI_BROWSER_ACTION_CHANGED}, Action, Value, ActionRequest));
  UINTN Position = 0;
  gChosenBootOption = OptionsOf(gBootManagerOptions).Find([&](const auto&) { return ++Position == QuestionId; });
  if (gChosenBootOption != nullptr) {
    *ActionRequest = EFI_BROWSER_ACTION_REQUEST_EXIT;
  }
  return EFI_SUCCESS;
}

using BOOT_MANAGER_PRIVATE = SetupPage;
constinit BOOT_MANAGER_PRIVATE gBootManagerPage{SETUP_BOOT_MENU_FORMSET_GUID, BootManagerQuestionCallback};

// The page's entries, in which legacy options stand under a subtitle wherever their device type changes.
class OptionMenu {
 public:
  void Add(const BDS_OPTION_RECORD& Option, EFI_QUESTION_ID Position) {
    if (const auto* Legacy = NodeAs<BBS_BBS_DEVICE_PATH>(Option.DevicePath.get()); Legacy == nullptr) {
      CloseGroup();
    } else if (Legacy->DeviceType != GroupType) {
      OpenGroup(Legacy->DeviceType);
    }
    const PoolString Help = PoolFormat(u"Device Path : %s", DevicePathToDisplayText(Option.DevicePath.get()).get());
    ASSERT(Help != nullptr);
    const EFI_STRING_ID Prompt = gBootManagerPage.NewString(Option.Description.get());
    HiiOpCodeAction(Section, Position, Prompt, gBootManagerPage.NewString(Help.get()), EFI_IFR_FLAG_CALLBACK, 0);
  }

  const FormSection& Finish() {
    CloseGroup();
    return Section;
  }

 private:
  void OpenGroup(UINT16 DeviceType) {
    CloseGroup();
    HiiOpCodeSubtitle(Section, gBootManagerPage.NewString(LEGACY_GROUP_TITLES[LegacyGroupIndex(DeviceType)]), 0, 0,
                      /*Scope=*/true);
    GroupType = DeviceType;
    GroupOpen = true;
  }

  void CloseGroup() {
    if (std::exchange(GroupOpen, false)) {
      HiiOpCodeEnd(Section);
    }
  }

  FormSection Section{LABEL_OPTIONS, LABEL_OPTIONS_END};
  UINT16 GroupType = MAX_UINT16;
  bool GroupOpen = false;
};

void LoadOptions() {
  ConnectAllDriversOnce();
  BdsLibEnumerateBootOptions(gBootManagerOptions);
  LegacyOptionsGroupByType();
  FreeOptionRecords(gBootManagerOptions);
  BdsLibLoadOptionsFromOrder(gBootManagerOptions, BOOT_ORDER_VARIABLE);
}

void ListOptions() {
  OptionMenu Menu;
  EFI_QUESTION_ID Position = 0;
  for (const BDS_OPTION_RECORD& Option : OptionsOf(gBootManagerOptions)) {
    ++Position;
    if (Option.IsActive() && (Option.OptionAttributes & LOAD_OPTION_HIDDEN) == 0) {
      Menu.Add(Option, Position);
    }
  }
  gBootManagerPage.Update(FORM_BOOT_MENU, Menu.Finish());
}

void WaitForAnyKey() {
  if (const PoolString Prompt = LookupBdsString(STR_PRESS_ANY_KEY)) {
    gST->ConOut->OutputString(gST->ConOut, Prompt.get());
  }
  WaitEventOrTimeout(gST->ConIn->WaitForKey, 0);
  EFI_INPUT_KEY Key{};
  gST->ConIn->ReadKeyStroke(gST->ConIn, &Key);
}

void BootChosenOption() {
  BdsLibPromptResetIfPending();
  SwitchConsoleMode(/*SetupMode=*/false);
  // Off the list it is never freed: an image that stays resident keeps pointing at its load options.
  ListRemoveEntry(&gChosenBootOption->ListLinks);
  if (EFI_ERROR(BootAndReport(*gChosenBootOption))) {
    WaitForAnyKey();
  }
}

}  // namespace

EFI_STATUS InstallBootManagerPage() {
  const EFI_STATUS Status = gBootManagerPage.Install();
  ASSERT_EFI_ERROR(Status);
  return gBootManagerPage.AddPackages(FormsPackageOf<BootManagerForms>);
}

void ShowBootManager() {
  if (gBootManagerPage.PackageHandle == nullptr) {
    return;
  }
  gChosenBootOption = nullptr;
  LoadOptions();
  ListOptions();
  gBootManagerPage.Show();
  if (gChosenBootOption != nullptr) {
    BootChosenOption();
  }
}

}  // namespace Halvane
