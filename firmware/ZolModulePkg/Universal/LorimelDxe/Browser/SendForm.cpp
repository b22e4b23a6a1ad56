// SendForm: laying out the screen, and showing the form sets of a list of handles one after another.
#include "LorimelDxe/Browser/Context.h"
#include "LorimelDxe/Browser/Control.h"
#include "LorimelDxe/Browser/FormBrowser.h"
#include "LorimelDxe/Browser/Texts.h"
#include "LorimelDxe/Display/BrowseLoop.h"
#include "LorimelDxe/Display/Colors.h"
#include "LorimelDxe/Display/PopUp.h"
#include "LorimelDxe/FormSet/Load.h"
#include "LorimelDxe/FormSet/Retained.h"
#include "LorimelDxe/FormSet/Services.h"
#include "LorimelDxe/Values/Initial.h"
#include "LorimelDxe/Values/Storage.h"
#include "LorimelDxe/Values/Submit.h"

#include <Library/ServiceTables.h>
#include <Protocol/SimpleTextOutput.h>

namespace Lorimel {
namespace {

constexpr UINTN BASE_FOOTER_ROWS = 4;
constexpr UINTN HOT_KEYS_PER_ROW = 3;

// The screen has three columns, for prompts, values and help. The prompts take a little from the help.
constexpr UINTN SCREEN_COLUMN_COUNT = 3;
constexpr UINT16 PROMPT_EXTRA_WIDTH = 3;

// The title or banner, the scroll marks, the status bar and the smallest menu.
constexpr UINTN MIN_ROWS_BESIDE_FOOTER = 11;

// Each call has a number, by which it knows the form sets that it has shown.
UINTN gSendFormCalls = 0;

bool IsUsable(const EFI_SCREEN_DESCRIPTOR& Area, const EFI_SCREEN_DESCRIPTOR& Console) {
  return Area.RightColumn <= Console.RightColumn && Area.BottomRow <= Console.BottomRow &&
         RangeFits(Area.LeftColumn, SCREEN_COLUMN_COUNT, Area.RightColumn) &&
         RangeFits(Area.TopRow, gFooterRows + MIN_ROWS_BESIDE_FOOTER, Area.BottomRow);
}

EFI_STATUS LayOutScreen(const EFI_SCREEN_DESCRIPTOR* Wanted) {
  gFooterRows = BASE_FOOTER_ROWS + gKeyBindingList.Records().Count() / HOT_KEYS_PER_ROW;

  EFI_SCREEN_DESCRIPTOR Console{};
  RETURN_IF_ERROR(
      gST->ConOut->QueryMode(gST->ConOut, gST->ConOut->Mode->Mode, &Console.RightColumn, &Console.BottomRow));
  if (Wanted != nullptr && !IsUsable(*Wanted, Console)) {
    return EFI_INVALID_PARAMETER;
  }
  gScreenArea = Wanted != nullptr ? *Wanted : Console;

  gOptionWidth = static_cast<UINT16>((gScreenArea.RightColumn - gScreenArea.LeftColumn) / SCREEN_COLUMN_COUNT);
  gPromptWidth = gOptionWidth + PROMPT_EXTRA_WIDTH;
  gHelpBlockWidth = gOptionWidth - std::min(gOptionWidth, PROMPT_EXTRA_WIDTH);
  return EFI_SUCCESS;
}

// Parses the selection's target form set and shows it, until the user leaves it or it has to be parsed again.
EFI_STATUS LoadAndShowFormSet(BROWSER_SELECTION& Selection, UINTN Call) {
  Selection.NextAction = SELECTION_ACTION_NONE;
  FormSetPtr FormSet;
  RETURN_IF_ERROR(FormSetLoad(Selection.HiiHandle, Selection.TargetFormSetGuid, FormSet, true));
  if (FormSet->Forms.Empty()) {
    return EFI_SUCCESS;
  }

  // An outer level may have its own parse of the same form set; the one that this level showed last goes before it.
  if (EarlierParseOf(*FormSet) == nullptr) {
    gRetainedFormSet = RetainedFormSetFind(Selection.HiiHandle, &FormSet->FormSetGuid);
  }
  FormSet->ShownInCall = Call;
  Selection.ShownFormSet = FormSet.get();
  Selection.ShownForm = nullptr;
  Selection.ChosenStatement = nullptr;

  gActiveSelection = &Selection;
  const EFI_STATUS Status = RunFormBrowserLoop(Selection);
  gActiveSelection = nullptr;
  FormSet->StoreSendsSeen = gStoreSends;

  // The loop has handed the form set to the retained list, unless it failed before that.
  if (gRetainedFormSet == FormSet.get()) {
    gRetainedFormSet = FormSet.release();
  }
  return Status;
}

// Asking for the package list's driver needs no pool, unlike listing all package lists.
bool IsRegistered(EFI_HII_HANDLE HiiHandle) {
  EFI_HANDLE DriverHandle = nullptr;
  return !EFI_ERROR(gBrowserHiiDatabase->GetPackageListHandle(gBrowserHiiDatabase, HiiHandle, &DriverHandle));
}

// The removal of a package list spares its form sets while one of them is shown. They must not outlast that, pending
// changes or not, since their driver may be gone as well.
void ReleaseOrphanedFormSets() {
  for (FORMSET_RECORD& Kept : gRetainedFormSetList) {
    if (!IsRegistered(Kept.PackageListHandle)) {
      RetainedFormSetRelease(Kept);
    }
  }
}

// Leaving a form set by a link to another asks nothing, and leaving the one shown last asks only of its own changes. So
// before the call goes on, the user says what becomes of the changes left in the others. Without pool for the question
// they stay pending; while saving fails the question comes again.
void SettleFormSetsLeft(UINTN Call, const FORMSET_RECORD* Shown) {
  const auto IsLeft = [&](const FORMSET_RECORD& Kept) {
    return &Kept != Shown && Kept.ShownInCall == Call && !Kept.ReleaseDue && !FormSetInSavedContext(Kept);
  };
  const auto IsPending = [&](const FORMSET_RECORD& Kept) { return IsLeft(Kept) && FormSetHasPendingChanges(Kept); };
  if (gRetainedFormSetList.Find(IsPending) == nullptr) {
    return;
  }
  const PoolString Question = BrowserTextGetOrNull(STR_SAVE_REMINDER);
  const PoolString Choices = BrowserTextGetOrNull(STR_SAVE_OR_DISCARD);
  if (!Question || !Choices) {
    return;
  }
  const RetainedFormSetsPin Pin;
  for (bool Settled = false; !Settled;) {
    const Answer Said = PopUpAskYesNo(Question.get(), Choices.get(), false);
    if (Said != Answer::Yes && Said != Answer::No) {
      return;
    }
    Settled = true;
    for (FORMSET_RECORD& Kept : gRetainedFormSetList) {
      if (IsPending(Kept)) {
        Settled &= !EFI_ERROR(Said == Answer::Yes ? ChangesSubmit(&Kept, nullptr, SCOPE_FORMSET)
                                                  : ChangesDiscard(&Kept, nullptr, SCOPE_FORMSET));
      }
    }
  }
  for (FORMSET_RECORD& Kept : gRetainedFormSetList) {
    if (IsLeft(Kept)) {
      RetainedFormSetRelease(Kept);
    }
  }
}

EFI_STATUS ShowHandle(EFI_HII_HANDLE Handle, const EFI_GUID* FormSetGuid, EFI_FORM_ID FormId, UINTN Call) {
  BROWSER_SELECTION Selection{.HiiHandle = Handle, .TargetFormSetGuid = EFI_HII_PLATFORM_SETUP_FORMSET_GUID};
  if (FormSetGuid != nullptr) {
    Selection.TargetFormSetGuid = *FormSetGuid;
    Selection.TargetFormId = FormId;
  }

  EFI_STATUS Status = EFI_SUCCESS;
  do {
    Status = LoadAndShowFormSet(Selection, Call);
  } while (!EFI_ERROR(Status) && Selection.NextAction == SELECTION_ACTION_RELOAD_FORMSET);

  // An outer level that shows the same form set goes on from what this one has left of it, saves included, so that
  // it does not send its older copies again. Otherwise the form set shown last, with changes, stays for a later call
  // or for the save reminder.
  FORMSET_RECORD* Shown = std::exchange(gRetainedFormSet, nullptr);
  SettleFormSetsLeft(Call, Shown);
  FORMSET_RECORD* Outer = Shown != nullptr ? OuterParseOf(*Shown) : nullptr;
  const bool HandedBack = Outer != nullptr && Outer != Shown && !EFI_ERROR(FormSetTakeOver(*Outer, *Shown));
  if (Shown != nullptr && (HandedBack || !FormSetHasPendingChanges(*Shown))) {
    RetainedFormSetRelease(*Shown);
  }
  ReleaseOrphanedFormSets();
  return Status;
}

}  // namespace

EFI_STATUS SendForm(const EFI_FORM_BROWSER2_PROTOCOL* /*This*/, const EFI_HII_HANDLE* Handles, UINTN HandleCount,
                    const EFI_GUID* FormSetGuid, EFI_FORM_ID FormId, const EFI_SCREEN_DESCRIPTOR* ScreenDimensions,
                    EFI_BROWSER_ACTION_REQUEST* ActionRequest) {
  RETURN_IF_ERROR(BrowserContextPush());
  const ScopeExit Pop{BrowserContextPop};
  const UINTN Call = ++gSendFormCalls;
  gRetainedFormSet = nullptr;
  gActiveSelection = nullptr;
  gSystemResetNeeded = false;
  RETURN_IF_ERROR(LayOutScreen(ScreenDimensions));

  RETURN_IF_ERROR(LoadBrowserTexts());
  gST->ConOut->SetAttribute(gST->ConOut, PLAIN_ATTRIBUTE);

  EFI_STATUS Status = EFI_SUCCESS;
  for (EFI_HII_HANDLE Handle : std::span{Handles, HandleCount}) {
    Status = ShowHandle(Handle, FormSetGuid, FormId, Call);
  }
  if (ActionRequest != nullptr) {
    *ActionRequest = gSystemResetNeeded ? EFI_BROWSER_ACTION_REQUEST_RESET : EFI_BROWSER_ACTION_REQUEST_NONE;
  }

  FreeBrowserTexts();
  gST->ConOut->SetAttribute(gST->ConOut, PLAIN_ATTRIBUTE);
  gST->ConOut->ClearScreen(gST->ConOut);
  return Status;
}

}  // namespace Lorimel
