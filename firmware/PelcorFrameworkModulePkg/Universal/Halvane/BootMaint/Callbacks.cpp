// What the boot maintenance pages do when the user enters one of them, commits it or discards it.

#include "Halvane/BootMaint/Callbacks.h"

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

// A page of settings that is entered again before it was committed or discarded, and before another was entered, shows
// the values that the user left on it: the browser still holds them, and saving on the way out commits that page. That
// holds while the page comes out as it did the last time; once what it shows has changed, an option added or deleted,
// the values left on it may mean something else, and the page starts afresh.
void OnChanging(BMM_STATE_RECORD& State, EFI_QUESTION_ID QuestionId, EFI_IFR_TYPE_VALUE& Value) {
  const BMM_NV_MAP Edited = State.BmmFakeNvData;
  const BMM_NV_MAP Started = State.BmmSavedNvData;
  const bool IsReEntry = QuestionId == State.BmmUnsavedPageId && QuestionId != BMM_FORM_MAIN;
  BuildOrEdit(State, QuestionId, Value);
  if (QuestionId != State.BmmUnsavedPageId) {
    return;
  }
  const bool IsAsBuilt = BytesEqual(BytesOf(State.BmmFakeNvData), BytesOf(State.BmmBuiltNvData));
  State.BmmBuiltNvData = State.BmmFakeNvData;
  if (IsReEntry && IsAsBuilt) {
    State.BmmFakeNvData = Edited;
    State.BmmSavedNvData = Started;
  }
}

EFI_STATUS BmmPageChangesApply(BMM_STATE_RECORD& State, EFI_FORM_ID Page) {
  BMM_NV_MAP& Map = State.BmmFakeNvData;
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
  ActionRequest = EFI_BROWSER_ACTION_REQUEST_FORM_SUBMIT_EXIT;
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS BmmFormCallback(const EFI_HII_CONFIG_ACCESS_PROTOCOL* This, EFI_BROWSER_ACTION Action,
                           EFI_QUESTION_ID QuestionId, UINT8 /*Type*/, EFI_IFR_TYPE_VALUE* Value,
                           EFI_BROWSER_ACTION_REQUEST* ActionRequest) {
  RETURN_IF_ERROR(
      CheckCallback({EFI_BROWSER_ACTION_CHANGING, EFI_BROWSER_ACTION_CHANGED}, Action, Value, ActionRequest));
  BMM_STATE_RECORD& State = StateOf(This);
  HiiBrowserDataRead(&SETUP_MAINTENANCE_FORMSET_GUID, BMM_STORE_NAME, sizeof(BMM_NV_MAP), &State.BmmFakeNvData);
  if (Action == EFI_BROWSER_ACTION_CHANGING) {
    OnChanging(State, QuestionId, *Value);
  } else {
    RETURN_IF_ERROR(OnChanged(State, QuestionId, *ActionRequest));
  }
  HiiBrowserDataWrite(&SETUP_MAINTENANCE_FORMSET_GUID, BMM_STORE_NAME, sizeof(BMM_NV_MAP), &State.BmmFakeNvData);
  return EFI_SUCCESS;
}

// A page that could not be stored stays unsaved, so that the browser keeps the changes and the user can try again.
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
