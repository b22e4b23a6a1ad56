// What the boot maintenance pages do when the user enters one of them, commits it or discards it.

#include "Halvane/BootMaint/Callbacks.h"

#include <Library/DebugLib.h>
#include <Library/ListLib.h>
#include <Library/ServiceTables.h>

#include "Halvane/BootMaint/Consoles.h"
#include "Halvane/BootMaint/LegacyOrder.h"
#include "Halvane/BootMaint/Options.h"

namespace Halvane {
namespace {

BMM_STATE_RECORD& StateOf(const EFI_HII_CONFIG_ACCESS_PROTOCOL* This) {
  return ContainerOf(SetupPage::Of(This), &BMM_STATE_RECORD::Bmm);
}

// Commit and Discard count as leading to the main page, so that the page they stand on becomes the previous one.
void BmmPageTrack(BMM_STATE_RECORD& State, EFI_QUESTION_ID QuestionId) {
  EFI_FORM_ID Target = QuestionId;
  if (BMM_HANDLE_QUESTIONS.Holds(QuestionId)) {
    Target = BMM_FORM_DRIVER_HANDLE_DESCRIPTION;
  } else if (BMM_COM_PORT_QUESTIONS.Holds(QuestionId)) {
    Target = BMM_FORM_COM_ATTRIBUTES;
  } else if (QuestionId == BMM_QUESTION_COMMIT || QuestionId == BMM_QUESTION_DISCARD) {
    Target = BMM_FORM_MAIN;
  }
  if (Target != 0 && Target <= BMM_LAST_FORM) {
    State.BmmPreviousPageId = std::exchange(State.BmmPageId, Target);
  }
}

void BmmPageBodyBuild(BMM_STATE_RECORD& State, EFI_FORM_ID PageId) {
  switch (PageId) {
    case BMM_FORM_BOOT_DELETE: BootDeletePageBuild(State); break;
    case BMM_FORM_DRIVER_DELETE: DriverDeletePageBuild(State); break;
    case BMM_FORM_BOOT_ORDER: BootOrderPageBuild(State); break;
    case BMM_FORM_DRIVER_ORDER: DriverOrderPageBuild(State); break;
    case BMM_FORM_DRIVER_HANDLES: DriverHandleListPageBuild(State); break;
    case BMM_FORM_BOOT_NEXT: BootNextPageBuild(State); break;
    case BMM_FORM_TIMEOUT: TimeoutPageBuild(State); break;
    case BMM_FORM_CON_IN: ConsoleSelectPageBuild(State, BMM_CONSOLE_IN); break;
    case BMM_FORM_CON_OUT: ConsoleSelectPageBuild(State, BMM_CONSOLE_OUT); break;
    case BMM_FORM_ERR_OUT: ConsoleSelectPageBuild(State, BMM_CONSOLE_ERR); break;
    case BMM_FORM_COM_PORTS: ComPortListPageBuild(State); break;
    case BMM_FORM_CONSOLE_MODE: ConsoleModePageBuild(State); break;
    default: break;
  }
}

void FollowFixedLink(BMM_STATE_RECORD& State, EFI_QUESTION_ID QuestionId) {
  switch (QuestionId) {
    case BMM_FORM_BOOT_ADD: State.FeMode = ExplorerMode::AddBootOption; break;
    case BMM_FORM_DRIVER_ADD_FILE: State.FeMode = ExplorerMode::AddDriverOption; break;
    case BMM_QUESTION_BOOT_FROM_FILE: State.FeMode = ExplorerMode::BootFromFile; break;
    default: BmmPageBodyBuild(State, QuestionId); break;
  }
}

void BuildOrEdit(BMM_STATE_RECORD& State, EFI_QUESTION_ID QuestionId, EFI_IFR_TYPE_VALUE& Value) {
  BmmPageTrack(State, QuestionId);
  if (BMM_COM_PORT_QUESTIONS.Holds(QuestionId)) {
    ComAttributesPageBuild(State, BMM_COM_PORT_QUESTIONS.PositionOf(QuestionId));
  } else if (BMM_HANDLE_QUESTIONS.Holds(QuestionId)) {
    DriverHandleDescPageBuild(State, BMM_HANDLE_QUESTIONS.PositionOf(QuestionId));
  } else if (LEGACY_PAGE_LINKS.Holds(QuestionId)) {
    LegacyOrderPageBuild(State, QuestionId);
  } else if (LEGACY_POSITION_QUESTIONS.Holds(QuestionId)) {
    LegacyOrderEdit(State, QuestionId, Value);
  } else {
    FollowFixedLink(State, QuestionId);
  }
}

// The menu in which the page names options by their place. A commit that writes the menu's options, their order or the
// next boot changes what a place stands for once the menu is read again.
OPTION_MENU* MenuNamedByPlace(BMM_STATE_RECORD& State, EFI_FORM_ID Page) {
  switch (Page) {
    case BMM_FORM_BOOT_DELETE:
    case BMM_FORM_BOOT_NEXT: return &State.BootOptionMenu;
    case BMM_FORM_DRIVER_DELETE: return &State.DriverOptionMenu;
    default: return nullptr;
  }
}

OPTION_MENU* MenuWrittenBy(BMM_STATE_RECORD& State, EFI_FORM_ID Page) {
  switch (Page) {
    case BMM_FORM_BOOT_DELETE:
    case BMM_FORM_BOOT_ORDER:
    case BMM_FORM_BOOT_NEXT: return &State.BootOptionMenu;
    case BMM_FORM_DRIVER_DELETE:
    case BMM_FORM_DRIVER_ORDER:
    case BMM_FORM_DRIVER_HANDLE_DESCRIPTION: return &State.DriverOptionMenu;
    default: return nullptr;
  }
}

// The pages whose changes outlast the entry of another page. That of a COM port or a driver handle stands for the one
// chosen last, and the legacy orders keep what they started with in BmmSavedNvData, which every legacy page refills:
// those pages keep their changes only while no other page of settings is entered.
bool IsKeptWhenLeft(EFI_FORM_ID Page) {
  switch (Page) {
    case BMM_FORM_BOOT_DELETE:
    case BMM_FORM_DRIVER_DELETE:
    case BMM_FORM_BOOT_ORDER:
    case BMM_FORM_DRIVER_ORDER:
    case BMM_FORM_BOOT_NEXT:
    case BMM_FORM_TIMEOUT:
    case BMM_FORM_CON_IN:
    case BMM_FORM_CON_OUT:
    case BMM_FORM_ERR_OUT:
    case BMM_FORM_CONSOLE_MODE: return true;
    default: return false;
  }
}

bool IsSameMap(const BMM_NV_MAP& One, const BMM_NV_MAP& Other) {
  return BytesEqual(BytesOf(One), BytesOf(Other));
}

// The next page's build refills the fields that pages share, so what the browser held for the page left is kept apart.
void PageLeave(BMM_STATE_RECORD& State, EFI_FORM_ID Page, const BMM_NV_MAP& Edited) {
  if (!IsKeptWhenLeft(Page) || IsSameMap(Edited, State.BmmBuiltNvData)) {
    return;
  }
  const OPTION_MENU* Menu = MenuNamedByPlace(State, Page);
  if (!State.BmmLeftPages.Append({Page, Menu != nullptr ? Menu->Changes : 0, State.BmmBuiltNvData, Edited})) {
    DEBUG(ERRLVL_ERROR, "No room to keep the changes left on page %x\n", Page);
  }
}

// A page of settings that is entered again before it was committed or discarded shows the values that the user left on
// it, and saving on the way out stores them. That holds while the page comes out as it did the last time; once what it
// shows has changed, an option added or deleted, the values left on it may mean something else, and the page starts
// afresh. Entered straight again, the page finds its values still in the browser; entered after others, in what was
// kept as it was left.
void OnChanging(BMM_STATE_RECORD& State, EFI_QUESTION_ID QuestionId, EFI_IFR_TYPE_VALUE& Value) {
  const BMM_NV_MAP Edited = State.BmmFakeNvData;
  const BMM_NV_MAP Started = State.BmmSavedNvData;
  const EFI_FORM_ID Unsaved = State.BmmUnsavedPageId;
  BuildOrEdit(State, QuestionId, Value);
  if (State.BmmUnsavedPageId != Unsaved) {
    PageLeave(State, Unsaved, Edited);
  }
  if (QuestionId != State.BmmUnsavedPageId) {
    return;
  }
  if (QuestionId == Unsaved) {
    const bool IsAsBuilt = IsSameMap(State.BmmFakeNvData, State.BmmBuiltNvData);
    State.BmmBuiltNvData = State.BmmFakeNvData;
    if (IsAsBuilt) {
      State.BmmFakeNvData = Edited;
      State.BmmSavedNvData = Started;
    }
    return;
  }
  State.BmmBuiltNvData = State.BmmFakeNvData;
  auto& LeftPages = State.BmmLeftPages;
  const auto* Left = std::ranges::find(LeftPages, QuestionId, &BMM_LEFT_PAGE::PageId);
  if (Left != LeftPages.end()) {
    if (IsSameMap(State.BmmFakeNvData, Left->Built)) {
      State.BmmFakeNvData = Left->Left;
    }
    LeftPages.RemoveAt(Left - LeftPages.begin());
  }
}

EFI_STATUS BmmPageChangesApply(BMM_STATE_RECORD& State, EFI_FORM_ID Page) {
  BMM_NV_MAP& Map = State.BmmFakeNvData;
  if (OPTION_MENU* Menu = MenuWrittenBy(State, Page)) {
    ++Menu->Changes;
  }
  switch (Page) {
    case BMM_FORM_BOOT_DELETE: return BmmDeleteMarkedBootOptions(State);
    case BMM_FORM_DRIVER_DELETE: return BmmDeleteMarkedDriverOptions(State);
    case BMM_FORM_BOOT_ORDER: return BmmApplyBootOrder(State);
    case BMM_FORM_DRIVER_ORDER: return BmmApplyDriverOrder(State);
    case BMM_FORM_BOOT_NEXT: return BmmApplyBootNext(State);
    case BMM_FORM_TIMEOUT: return BmmApplyTimeout(State);
    case BMM_FORM_CON_IN: return BmmApplyConsoleSelection(State, BMM_CONSOLE_IN);
    case BMM_FORM_CON_OUT: return BmmApplyConsoleSelection(State, BMM_CONSOLE_OUT);
    case BMM_FORM_ERR_OUT: return BmmApplyConsoleSelection(State, BMM_CONSOLE_ERR);
    case BMM_FORM_COM_ATTRIBUTES: return BmmApplyComAttributes(State);
    case BMM_FORM_CONSOLE_MODE: return BmmApplyConsoleMode(State);
    case BMM_FORM_DRIVER_HANDLE_DESCRIPTION:
      return BmmAddDriverOptionVariable(State, Map.HandleDescription, Map.HandleOptionalData, Map.HandleReconnect != 0);
    default: return LEGACY_PAGE_LINKS.Holds(Page) ? BmmApplyLegacyDeviceOrder(State, Page) : EFI_SUCCESS;
  }
}

// Every page fills in its fields when it is entered, but for the two texts of a driver option.
void BmmPageChangesRevert(BMM_STATE_RECORD& State, EFI_FORM_ID Page) {
  if (Page == BMM_FORM_DRIVER_HANDLES || Page == BMM_FORM_DRIVER_HANDLE_DESCRIPTION) {
    State.BmmFakeNvData.HandleDescription[0] = State.BmmFakeNvData.HandleOptionalData[0] = 0;
  }
}

// The pages left with changes are stored in the order the user left them. A page that names options by their place is
// left out once a commit has written that menu since: its places may stand for other options by now. Those stored are
// no longer kept; on an error the page that failed and those after it stay, and as no writer moves an item, the places
// of the one that failed still name what they named.
EFI_STATUS LeftPagesApply(BMM_STATE_RECORD& State) {
  auto& LeftPages = State.BmmLeftPages;
  LeftPages.RemoveIf([&](const BMM_LEFT_PAGE& Left) {
    const OPTION_MENU* Menu = MenuNamedByPlace(State, Left.PageId);
    return Menu != nullptr && Menu->Changes != Left.MenuChanges;
  });
  const BMM_NV_MAP Submitted = State.BmmFakeNvData;
  EFI_STATUS Status = EFI_SUCCESS;
  while (!LeftPages.empty() && !EFI_ERROR(Status)) {
    State.BmmFakeNvData = LeftPages[0].Left;
    Status = BmmPageChangesApply(State, LeftPages[0].PageId);
    if (!EFI_ERROR(Status)) {
      LeftPages.RemoveAt(0);
    } else if (const OPTION_MENU* Menu = MenuNamedByPlace(State, LeftPages[0].PageId)) {
      LeftPages[0].MenuChanges = Menu->Changes;
    }
  }
  State.BmmFakeNvData = Submitted;
  return Status;
}

// Either action has the browser submit the form and leave it. The page is settled by then, so the submit adds nothing.
EFI_STATUS OnChanged(BMM_STATE_RECORD& State, EFI_QUESTION_ID QuestionId, EFI_BROWSER_ACTION_REQUEST& ActionRequest) {
  switch (QuestionId) {
    case BMM_QUESTION_RESET: gRT->ResetSystem(EfiResetCold, EFI_SUCCESS, 0, nullptr); return EFI_UNSUPPORTED;
    case BMM_QUESTION_DISCARD: BmmPageChangesRevert(State, State.BmmPreviousPageId); break;
    case BMM_QUESTION_COMMIT:
      if (const EFI_STATUS Status = BmmPageChangesApply(State, State.BmmPreviousPageId); EFI_ERROR(Status)) {
        State.BmmPageId = State.BmmPreviousPageId;  // The user is still on that page.
        return Status;
      }
      break;
    default: return EFI_SUCCESS;
  }
  State.BmmUnsavedPageId = BMM_FORM_MAIN;
  State.BmmSubmitSettles = true;
  ActionRequest = EFI_BROWSER_ACTION_REQUEST_FORM_SUBMIT_EXIT;
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS BmmFormCallback(const EFI_HII_CONFIG_ACCESS_PROTOCOL* This, EFI_BROWSER_ACTION Action,
                           EFI_QUESTION_ID QuestionId, UINT8 /*Type*/, EFI_IFR_TYPE_VALUE* Value,
                           EFI_BROWSER_ACTION_REQUEST* ActionRequest) {
  // The browser submits right after the callback that asked for it, before it calls again for anything.
  BMM_STATE_RECORD& State = StateOf(This);
  State.BmmSubmitSettles = false;
  RETURN_IF_ERROR(
      CheckCallback({EFI_BROWSER_ACTION_CHANGING, EFI_BROWSER_ACTION_CHANGED}, Action, Value, ActionRequest));
  HiiBrowserDataRead(&SETUP_MAINTENANCE_FORMSET_GUID, BMM_STORE_NAME, sizeof(BMM_NV_MAP), &State.BmmFakeNvData);
  if (Action == EFI_BROWSER_ACTION_CHANGING) {
    OnChanging(State, QuestionId, *Value);
  } else {
    RETURN_IF_ERROR(OnChanged(State, QuestionId, *ActionRequest));
  }
  HiiBrowserDataWrite(&SETUP_MAINTENANCE_FORMSET_GUID, BMM_STORE_NAME, sizeof(BMM_NV_MAP), &State.BmmFakeNvData);
  return EFI_SUCCESS;
}

// A page that could not be stored stays unsaved, so that the browser keeps the changes and the user can try again. The
// submit after a Commit or Discard carries the page that it settled, and the pages left before stay for the browser's
// own question on the way out.
EFI_STATUS BmmConfigRoute(const EFI_HII_CONFIG_ACCESS_PROTOCOL* This, const CHAR16* Configuration,
                          const CHAR16** Progress) {
  if (Configuration == nullptr || Progress == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  *Progress = Configuration;
  if (!HiiConfigHdrMatches(Configuration, &SETUP_MAINTENANCE_FORMSET_GUID, BMM_STORE_NAME)) {
    return EFI_NOT_FOUND;
  }
  BMM_STATE_RECORD& State = StateOf(This);
  const MutableBytes Map = MutableBytesOf(State.BmmFakeNvData);
  UINTN Size = Map.size();
  RETURN_IF_ERROR(gHiiRoutingProtocol->ConfigToBlock(gHiiRoutingProtocol, Configuration, Map.data(), &Size, Progress));
  if (std::exchange(State.BmmSubmitSettles, false)) {
    return EFI_SUCCESS;
  }
  RETURN_IF_ERROR(LeftPagesApply(State));
  RETURN_IF_ERROR(BmmPageChangesApply(State, State.BmmUnsavedPageId));
  State.BmmUnsavedPageId = BMM_FORM_MAIN;
  return EFI_SUCCESS;
}

EFI_STATUS BmmConfigExtract(const EFI_HII_CONFIG_ACCESS_PROTOCOL* This, const CHAR16* Request, const CHAR16** Progress,
                            CHAR16** Results) {
  if (Progress == nullptr || Results == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  *Progress = Request;
  if (Request != nullptr && !HiiConfigHdrMatches(Request, &SETUP_MAINTENANCE_FORMSET_GUID, BMM_STORE_NAME)) {
    return EFI_NOT_FOUND;
  }
  const BMM_STATE_RECORD& State = StateOf(This);
  const auto Answer = [&](const CHAR16* Fields) {
    const Bytes Map = BytesOf(State.BmmFakeNvData);
    return gHiiRoutingProtocol->BlockToConfig(gHiiRoutingProtocol, Fields, Map.data(), Map.size(), Results, Progress);
  };
  if (Request != nullptr && StrFind(Request, u"OFFSET") != nullptr) {
    return Answer(Request);
  }

  const PoolString Header = HiiConfigHdrBuild(&SETUP_MAINTENANCE_FORMSET_GUID, BMM_STORE_NAME, State.Bmm.AccessHandle);
  const PoolString WholeMap = PoolFormat(u"%s&OFFSET=0&WIDTH=%016LX", Header.get(), sizeof(BMM_NV_MAP));
  ASSERT(Header && WholeMap);
  const EFI_STATUS Status = Answer(WholeMap.get());
  *Progress = Request != nullptr ? Request + StrLen(Request) : nullptr;
  return Status;
}

}  // namespace Halvane
