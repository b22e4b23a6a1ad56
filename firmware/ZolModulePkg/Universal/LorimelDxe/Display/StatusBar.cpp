// The two markers of the status bar.
#include "LorimelDxe/Display/StatusBar.h"

#include "LorimelDxe/Browser/Control.h"
#include "LorimelDxe/Browser/Texts.h"
#include "LorimelDxe/Display/Colors.h"
#include "LorimelDxe/Display/Print.h"
#include "LorimelDxe/Display/TextLines.h"
#include "LorimelDxe/FormSet/Retained.h"

namespace Lorimel {
namespace {

void DrawMarker(EFI_STRING_ID Id, UINTN Indent, UINTN Attribute, bool Show) {
  // A marker that the pool has no room for is not drawn, nor cleared.
  const PoolString Text = BrowserTextGetOrNull(Id);
  if (!Text) {
    return;
  }
  const UINTN Column = gScreenArea.LeftColumn + Indent;
  const UINTN Row = gScreenArea.BottomRow - 1;
  if (Show) {
    ConsoleSetAttribute(Attribute);
    ConsoleWriteStringAt(Column, Row, Text.get());
  } else {
    ClearScreenRows(Column, Column + PaddedCellsOf(Text.get()), Row, Row, PcdMenuHighlightColor);
  }
}

void DrawInputError(bool Show) {
  DrawMarker(STR_INPUT_ERROR, gPromptWidth, INPUT_ERROR_ATTRIBUTE, Show);
  gInputErrorShown = Show;
}

void DrawPendingChanges(bool Show) {
  DrawMarker(STR_CONFIGURATION_CHANGED, gPromptWidth + gOptionWidth, PENDING_CHANGES_ATTRIBUTE, Show);
}

void RecordPendingChanges(const BROWSER_SELECTION* Selection) {
  const STATEMENT_RECORD* Chosen = Selection != nullptr ? Selection->ChosenStatement : nullptr;
  if (Chosen != nullptr && (Chosen->Storage != nullptr || Chosen->IsDateOrTime())) {
    Selection->ShownForm->PendingChanges = true;
  }
  if (Selection == nullptr || FormSetHasPendingChanges(*Selection->ShownFormSet)) {
    DrawPendingChanges(true);
  }
}

void RefreshStatusBar(const BROWSER_SELECTION* Selection) {
  if (gInputErrorShown) {
    DrawInputError(true);
  }
  if (gSettingScope != SCOPE_SYSTEM) {
    RecordPendingChanges(Selection);
  } else if (AnyRetainedChangesPending()) {
    RecordPendingChanges(nullptr);
  }
}

}  // namespace

void StatusBarUpdate(const BROWSER_SELECTION* Selection, STATUS_KIND Kind, bool Show) {
  switch (Kind) {
    case STATUS_INPUT_ERROR: return DrawInputError(Show);
    case STATUS_PENDING_CHANGES: return Show ? RecordPendingChanges(Selection) : DrawPendingChanges(false);
    case STATUS_REFRESH: return RefreshStatusBar(Selection);
  }
}

}  // namespace Lorimel
