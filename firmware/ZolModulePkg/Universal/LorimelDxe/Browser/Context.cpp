// Saving and restoring the browser's globals around a nested call.
#include "LorimelDxe/Browser/Context.h"

#include "LorimelDxe/Browser/Selection.h"
#include "LorimelDxe/Browser/Texts.h"
#include "LorimelDxe/Display/MenuState.h"
#include "LorimelDxe/FormSet/Load.h"
#include "LorimelDxe/FormSet/Retained.h"

namespace Lorimel {
namespace {

// Making one takes the copies.
struct SAVED_BROWSER_CONTEXT {
  static constexpr UINTN SIGNATURE = Signature32("BCTX");
  UINTN Signature = SIGNATURE;
  LIST_NODE ListLinks{};

  UINTN FormSetKindBits = gFormSetKindBits;
  bool HotKeysEnabled = gHotKeysEnabled;
  bool SystemResetNeeded = gSystemResetNeeded;
  UINT16 PendingArrowKey = gPendingArrowKey;
  EFI_SCREEN_DESCRIPTOR ScreenArea = gScreenArea;
  SAVED_TEXTS Texts = SaveBrowserTexts();
  UINT16 PromptWidth = gPromptWidth;
  UINT16 OptionWidth = gOptionWidth;
  UINT16 HelpBlockWidth = gHelpBlockWidth;
  FORMSET_RECORD* RetainedFormSet = gRetainedFormSet;
  BROWSER_SELECTION* ActiveSelection = gActiveSelection;
  LIST_NODE MenuOptions = gMenuOptions.Head;
  REFRESH_RECORD* RefreshEntries = gTimedRefreshList;

  void Restore() const {
    gFormSetKindBits = FormSetKindBits;
    gHotKeysEnabled = HotKeysEnabled;
    gSystemResetNeeded = SystemResetNeeded;
    gPendingArrowKey = PendingArrowKey;
    gScreenArea = ScreenArea;
    RestoreBrowserTexts(Texts);
    gPromptWidth = PromptWidth;
    gOptionWidth = OptionWidth;
    gHelpBlockWidth = HelpBlockWidth;
    gRetainedFormSet = RetainedFormSet;
    gActiveSelection = ActiveSelection;
    gMenuOptions.Head = MenuOptions;
    gTimedRefreshList = RefreshEntries;
  }
};

// The innermost outer level comes first.
constinit RecordList<SAVED_BROWSER_CONTEXT> gBrowserContextList;

bool BelongsTo(const FORMSET_RECORD* FormSet, EFI_HII_HANDLE HiiHandle) {
  return FormSet != nullptr && FormSet->PackageListHandle == HiiHandle;
}

}  // namespace

EFI_STATUS BrowserContextPush() {
  if (gBrowserContextCount != 0) {
    SAVED_BROWSER_CONTEXT* Saved = PoolNew<SAVED_BROWSER_CONTEXT>().release();
    if (Saved == nullptr) {
      return EFI_OUT_OF_RESOURCES;
    }
    ListInsertHead(&gBrowserContextList.Head, &Saved->ListLinks);
  }
  ++gBrowserContextCount;
  return EFI_SUCCESS;
}

void BrowserContextPop() {
  ASSERT(gBrowserContextCount != 0);
  if (--gBrowserContextCount != 0) {
    const PoolPtr<SAVED_BROWSER_CONTEXT> Context{gBrowserContextList.First()};
    ASSERT(Context != nullptr);
    ListRemoveEntry(&Context->ListLinks);
    Context->Restore();
  }
}

bool HandleInSavedContext(EFI_HII_HANDLE HiiHandle) {
  const auto ShowsIt = [=](const SAVED_BROWSER_CONTEXT& Context) {
    return BelongsTo(Context.RetainedFormSet, HiiHandle);
  };
  return BelongsTo(gRetainedFormSet, HiiHandle) || gBrowserContextList.Find(ShowsIt) != nullptr;
}

bool FormSetInSavedContext(const FORMSET_RECORD& FormSet) {
  return gBrowserContextList.Find([&](const auto& Context) { return Context.RetainedFormSet == &FormSet; }) != nullptr;
}

FORMSET_RECORD* OuterParseOf(const FORMSET_RECORD& FormSet) {
  const auto ShowsIt = [&](const SAVED_BROWSER_CONTEXT& Context) {
    const FORMSET_RECORD* Outer = Context.RetainedFormSet;
    return Outer != nullptr && Outer->PackageListHandle == FormSet.PackageListHandle &&
           Outer->FormSetGuid == FormSet.FormSetGuid;
  };
  const SAVED_BROWSER_CONTEXT* Context = gBrowserContextList.Find(ShowsIt);
  return Context != nullptr ? Context->RetainedFormSet : nullptr;
}

}  // namespace Lorimel
