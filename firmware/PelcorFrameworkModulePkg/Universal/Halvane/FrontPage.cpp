// The front page, and the loop that leads from it to the other setup pages and back.

#include "Halvane/FrontPage.h"

#include <Library/DebugLib.h>
#include <Library/DxeStatusCodeLib.h>
#include <Library/GenericBdsLib/Boot.h>
#include <Library/GenericBdsLib/Reset.h>
#include <Library/HiiStringTable.h>
#include <Library/IfrForms.h>
#include <Library/PlatformBdsLib.h>
#include <Library/UefiLib.h>

#include "Halvane/BootMaint/BootMaint.h"
#include "Halvane/Hotkey.h"
#include "Halvane/Language.h"
#include "Halvane/Pages/Banner.h"
#include "Halvane/Pages/BootManager.h"
#include "Halvane/Pages/Countdown.h"
#include "Halvane/Pages/DeviceManager.h"
#include "Halvane/Pages/SetupPage.h"
#include "Halvane/Settings.h"
#include "Halvane/StringIds.h"

namespace Halvane {
namespace {

constexpr EFI_GUID SETUP_FRONT_FORMSET_GUID = "9E0C30BC-3F06-4BA6-8288-09179B855DBE"_guid;

constexpr EFI_FORM_ID FORM_FRONT_PAGE = 0x1000;
constexpr UINT16 LABEL_LANGUAGE = 0x1000;

// None of these forms exists.
enum : EFI_FORM_ID { FORM_BOOT_MANAGER = 3, FORM_DEVICE_MANAGER, FORM_BOOT_MAINTENANCE };

constexpr EFI_QUESTION_ID QUESTION_CONTINUE = 0x1000;
constexpr EFI_QUESTION_ID QUESTION_LANGUAGE = 0x1234;
constexpr EFI_QUESTION_ID QUESTION_BOOT_MANAGER = 0x1064;
constexpr EFI_QUESTION_ID QUESTION_BOOT_MAINTENANCE = 0x9876;

constexpr Ifr::QUESTION Choice(EFI_QUESTION_ID Id, EFI_STRING_ID Prompt, EFI_STRING_ID Help) {
  return {.Prompt = Prompt, .Help = Help, .QuestionId = Id, .Flags = EFI_IFR_FLAG_CALLBACK};
}

// clang-format off
constexpr Ifr::Code FrontPageForms() {
  using namespace Ifr;
  return FormSet(SETUP_FRONT_FORMSET_GUID, STR_FRONT_PAGE_TITLE, STR_BLANK, {
      Class(0),
      SubClass(IFR_SUBCLASS_FRONT_PAGE),
      DefaultStores(),
      Form(FORM_FRONT_PAGE, STR_FRONT_PAGE_TITLE, {
          Banner(STR_BANNER_PRODUCT_NAME, 1, IFR_BANNER_ALIGN_LEFT),
          Banner(STR_BANNER_PROCESSOR_VERSION, 2, IFR_BANNER_ALIGN_LEFT),
          Banner(STR_BANNER_PROCESSOR_SPEED, 2, IFR_BANNER_ALIGN_RIGHT),
          Banner(STR_BANNER_FIRMWARE_VERSION, 3, IFR_BANNER_ALIGN_LEFT),
          Banner(STR_BANNER_MEMORY_SIZE, 3, IFR_BANNER_ALIGN_RIGHT),
          Action(Choice(QUESTION_CONTINUE, STR_CONTINUE, STR_CONTINUE_HELP)),
          Labels(LABEL_LANGUAGE),
          Goto(Choice(QUESTION_BOOT_MANAGER, STR_BOOT_MANAGER_LINK, STR_BOOT_MANAGER_LINK_HELP), FORM_BOOT_MANAGER),
          Goto(Choice(QUESTION_DEVICE_MANAGER, STR_DEVICE_MANAGER_LINK, STR_DEVICE_MANAGER_LINK_HELP),
               FORM_DEVICE_MANAGER),
          Goto(Choice(QUESTION_BOOT_MAINTENANCE, STR_BMM_LINK, STR_BMM_LINK_HELP), FORM_BOOT_MAINTENANCE),
      }),
  });
}
// clang-format on

PageCallback FrontPageQuestionCallback;

struct FRONT_PAGE_PRIVATE : SetupPage {
  using SetupPage::SetupPage;

  // For each language a string that holds its own name for itself, whatever language the page is shown in.
  EFI_STRING_ID* LanguageToken = nullptr;
};

constinit FRONT_PAGE_PRIVATE gFrontPagePrivate{SETUP_FRONT_FORMSET_GUID, FrontPageQuestionCallback};

// The language choice

// A language's place in the page's list is its option's value.
PoolVector<PoolAsciiString> SplitLanguages(const PoolAsciiString& List) {
  ASSERT(List != nullptr);
  PoolVector<PoolAsciiString> Languages;
  for (const CHAR8* Rest = List.get(); *Rest != '\0';) {
    const bool Added = Languages.Append(AsciiStrDuplicate(Rest));
    ASSERT(Added && Languages.back() != nullptr);
    TakeNextLanguageCode(&Rest, Languages.back().get());
  }
  return Languages;
}

void NameLanguages(std::span<const PoolAsciiString> Languages) {
  FRONT_PAGE_PRIVATE& Page = gFrontPagePrivate;
  Page.LanguageToken = PoolNewArray<EFI_STRING_ID>(Languages.size()).release();
  ASSERT(Page.LanguageToken != nullptr);
  for (UINTN Index = 0; Index < Languages.size(); ++Index) {
    const PoolString Name = HiiStringGet(Page.PackageHandle, HII_LANGUAGE_NAME_ID, Languages[Index].get());
    ASSERT(Name != nullptr);
    Page.LanguageToken[Index] = Page.NewString(Name.get());
  }
}

OpCodeBufferPtr LanguageOptions() {
  const PoolAsciiString List = HiiSupportedLanguagesGet(gFrontPagePrivate.PackageHandle);
  const PoolVector<PoolAsciiString> Languages = SplitLanguages(List);
  if (gFrontPagePrivate.LanguageToken == nullptr) {
    NameLanguages(Languages);
  }

  const PoolBuffer Current = VariableRead(PLATFORM_LANG_VARIABLE);
  const PoolAsciiString BestLanguage = LanguageBestMatch(
      List.get(), /*Iso639=*/false, {Current ? Current.Text() : "", PcdDefaultPlatformLang, List.get()});
  ASSERT(BestLanguage != nullptr);

  OpCodeBufferPtr Options = HiiOpCodeBufferNew();
  ASSERT(Options != nullptr);
  for (UINTN Index = 0; Index < Languages.size(); ++Index) {
    const bool IsBest = AsciiStrCompare(Languages[Index].get(), BestLanguage.get()) == 0;
    HiiOpCodeOneOfOption(Options.get(), gFrontPagePrivate.LanguageToken[Index], IsBest ? EFI_IFR_OPTION_DEFAULT : 0,
                         EFI_IFR_TYPE_NUM_SIZE_8, Index);
  }
  return Options;
}

// The language stays as it is when the platform has none like it, or the variable cannot be written.
void ChooseLanguage(UINTN Index) {
  const PoolVector<PoolAsciiString> Languages =
      SplitLanguages(HiiSupportedLanguagesGet(gFrontPagePrivate.PackageHandle));
  const CHAR8* Chosen = Languages[std::min(Index, Languages.size() - 1)].get();
  const PoolBuffer Offered = VariableRead(PLATFORM_LANG_CODES_VARIABLE);
  if (const PoolAsciiString Best =
          LanguageBestMatch(Offered ? Offered.Text() : PcdDefaultPlatformLangCodes, /*Iso639=*/false, {Chosen})) {
    GlobalVariableWrite(PLATFORM_LANG_VARIABLE, VARIABLE_NV_BS_RT, BytesAt(Best.get(), AsciiStrSize(Best.get())));
  }
}

// The page

bool IsLink(EFI_QUESTION_ID Id) {
  return Id == QUESTION_BOOT_MANAGER || Id == QUESTION_DEVICE_MANAGER || Id == QUESTION_BOOT_MAINTENANCE;
}

EFI_STATUS FrontPageQuestionCallback(const EFI_HII_CONFIG_ACCESS_PROTOCOL* /*This*/, EFI_BROWSER_ACTION Action,
                                     EFI_QUESTION_ID QuestionId, UINT8 /*Type*/, EFI_IFR_TYPE_VALUE* Value,
                                     EFI_BROWSER_ACTION_REQUEST* ActionRequest) {
  const EFI_STATUS Status =
      CheckCallback({EFI_BROWSER_ACTION_CHANGING, EFI_BROWSER_ACTION_CHANGED}, Action, Value, ActionRequest);
  if (Status != EFI_UNSUPPORTED) {
    gPageQuestionKey = QuestionId;
  }
  RETURN_IF_ERROR(Status);

  if (Action == EFI_BROWSER_ACTION_CHANGING) {
    gPageQuestionKey = IsLink(QuestionId) ? QuestionId : 0;
  } else if (QuestionId == QUESTION_CONTINUE) {
    *ActionRequest = EFI_BROWSER_ACTION_REQUEST_EXIT;
  } else if (QuestionId == QUESTION_LANGUAGE) {
    ChooseLanguage(Value->u8);
    *ActionRequest = EFI_BROWSER_ACTION_REQUEST_EXIT;
  }
  return EFI_SUCCESS;
}

EFI_STATUS InstallPages() {
  InstallDeviceManagerPages();
  InstallBootManagerPage();
  gPageQuestionKey = 0;
  RETURN_IF_ERROR(LocateProtocol(gBrowserProtocol));
  const EFI_STATUS Status = gFrontPagePrivate.Install();
  ASSERT_EFI_ERROR(Status);
  return gFrontPagePrivate.AddPackages(FormsPackageOf<FrontPageForms>);
}

EFI_STATUS ShowFrontPage() {
  StatusCodeReport(EFI_PROGRESS_CODE, EFI_SOFTWARE_DXE_BS_DRIVER | EFI_SW_PC_INPUT_WAIT);
  return gFrontPagePrivate.Show();
}

// The way in

// Whether an operating system has asked for the setup menus. The request is used up.
bool TakeSetupRequest() {
  UINT64 Requests = 0;
  UINTN Size = sizeof(Requests);
  if (EFI_ERROR(gRT->GetVariable(OS_INDICATIONS_VARIABLE, &EFI_GLOBAL_VARIABLE_GUID, nullptr, &Size, &Requests)) ||
      (Requests & EFI_OS_INDICATIONS_BOOT_TO_FW_UI) == 0) {
    return false;
  }
  Requests &= ~EFI_OS_INDICATIONS_BOOT_TO_FW_UI;
  GlobalVariableWrite(OS_INDICATIONS_VARIABLE, VARIABLE_NV_BS_RT, BytesOf(Requests));
  return true;
}

void ClearConsole() {
  gST->ConOut->EnableCursor(gST->ConOut, true);
  gST->ConOut->ClearScreen(gST->ConOut);
}

// Gives a hotkey and the countdown their turn. False when the boot is to go on.
bool IsSetupWanted(UINT16 Timeout) {
  if (TakeSetupRequest()) {
    if (PcdDeferredConsoleInput) {
      // The first read connects the keyboards.
      EFI_INPUT_KEY Key{};
      gST->ConIn->ReadKeyStroke(gST->ConIn, &Key);
    }
    ClearConsole();
    return true;
  }

  LaunchPendingHotkeyOption();
  if (Timeout == SETUP_NO_COUNTDOWN) {
    return true;
  }
  const bool Stopped = !EFI_ERROR(RunBootCountdown(Timeout));
  const bool HotkeyBooted = !EFI_ERROR(LaunchPendingHotkeyOption());
  if (!PcdLogoOnlyScreen || Stopped || HotkeyBooted) {
    ClearConsole();
  }
  return Stopped;
}

void OpenChosenPage() {
  switch (gPageQuestionKey) {
    case QUESTION_BOOT_MANAGER: ShowBootManager(); break;
    case QUESTION_DEVICE_MANAGER:
      while (gPageQuestionKey == QUESTION_DEVICE_MANAGER) {
        ShowDeviceManager();
      }
      break;
    case QUESTION_BOOT_MAINTENANCE: BmmEnter(); break;
    default: break;
  }
}

void RunSetupLoop() {
  do {
    SwitchConsoleMode(/*SetupMode=*/true);
    BuildFrontPage(/*InitHiiData=*/false);
    FillFrontPageBanner(gFrontPagePrivate);
    gPageQuestionKey = 0;
    const EFI_STATUS Status = ShowFrontPage();
    if (gPageQuestionKey != 0) {
      StatusCodeReport(EFI_PROGRESS_CODE, EFI_SOFTWARE_DXE_BS_DRIVER | EFI_SW_PC_USER_SETUP);
      OpenChosenPage();
    } else if (EFI_ERROR(Status)) {
      return;
    }
  } while (gPageQuestionKey != QUESTION_CONTINUE);
}

}  // namespace

EFI_STATUS BuildFrontPage(bool InitHiiData) {
  if (InitHiiData) {
    RETURN_IF_ERROR(InstallPages());
  }
  const FormSection Section{LABEL_LANGUAGE};
  HiiOpCodeOneOf(Section, QUESTION_LANGUAGE, 0, 0, STR_SELECT_LANGUAGE, STR_SELECT_LANGUAGE_HELP, EFI_IFR_FLAG_CALLBACK,
                 0, LanguageOptions().get());
  return gFrontPagePrivate.Update(FORM_FRONT_PAGE, Section);
}

void EnterSetupMenus(UINT16 TimeoutDefault, bool AllConnected) {
  gAllDriversConnected |= AllConnected;
  SaveConsoleModes();
  if (!IsSetupWanted(TimeoutDefault) || gFrontPagePrivate.PackageHandle == nullptr) {
    return;
  }
  ReportLogoGone();
  RunSetupLoop();
  BdsLibPromptResetIfPending();
}

}  // namespace Halvane
