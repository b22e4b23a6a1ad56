// Drawing the title box, the banner and the footer box.
#include "LorimelDxe/Display/Frame.h"

#include "LorimelDxe/Display/Colors.h"
#include "LorimelDxe/Display/Print.h"
#include "LorimelDxe/Display/TextLines.h"
#include "LorimelDxe/FormSet/Load.h"
#include "LorimelDxe/FormSet/Strings.h"
#include "LorimelDxe/Parser/Parser.h"

namespace Lorimel {
namespace {

void ClearConsole() {
  UINTN Columns = 0;
  UINTN Rows = 0;
  if (!EFI_ERROR(gST->ConOut->QueryMode(gST->ConOut, gST->ConOut->Mode->Mode, &Columns, &Rows))) {
    ClearScreenRows(0, Columns, 0, Rows - 1, BLANK_ATTRIBUTE);
  }
}

void DrawBanner() {
  const auto [Left, Right, Top, Bottom] = gScreenArea;
  ClearScreenRows(Left, Right, Top, Top + BANNER_ROWS - 1, BANNER_ATTRIBUTE);
  for (UINTN Row = 0; Row < BANNER_ROWS; ++Row) {
    for (UINTN Cell = 0; Cell < BANNER_COLUMNS; ++Cell) {
      if (const EFI_STRING_ID Id = gBannerData[Row][Cell]; Id != 0) {
        const UINTN Indent = Cell == 0 ? 1 : ScreenWidth() * Cell / BANNER_COLUMNS;
        ConsoleWriteStringAt(Left + Indent, Top + Row, BrowserStringGetOrNull(Id, gBannerHiiHandle).get());
      }
    }
  }
}

}  // namespace

bool IsFrontPage() {
  return (gFormSetKindBits & FORMSET_KIND_FRONT_PAGE) != 0;
}

UINTN FooterTopRow() {
  return CellsLeft(gScreenArea.BottomRow, gFooterRows + 1);
}

void DrawFormFrame(const BROWSER_SELECTION& Selection) {
  ConsoleShowCursor(false);
  ClearConsole();
  if (Selection.ShownForm->IsModal) {
    return;
  }

  const auto [Left, Right, Top, Bottom] = gScreenArea;
  const UINTN FooterBottomRow = Bottom - 2;
  ClearScreenRows(Left, Right, FooterTopRow(), FooterBottomRow, PLAIN_ATTRIBUTE);
  if (IsFrontPage()) {
    DrawBanner();
    return;
  }

  ClearScreenRows(Left, Right, Top, Top + TITLE_BOX_ROWS - 1, TITLE_ATTRIBUTE);
  DrawBox(Left, Right, Top, Top + TITLE_BOX_ROWS - 1);
  if ((gFormSetKindBits & FORMSET_KIND_PLATFORM_SETUP) != 0) {
    DrawBox(Left, Right, FooterTopRow(), FooterBottomRow);
  }
}

void DrawFormTitle(const BROWSER_SELECTION& Selection) {
  if (IsFrontPage()) {
    return;
  }
  const PoolString Title = BrowserStringGetOrNull(Selection.ShownForm->FormTitle, Selection.HiiHandle);
  if (!Title) {
    return;
  }
  ConsoleSetAttribute(Selection.ShownForm->IsModal ? MODAL_TITLE_ATTRIBUTE : TITLE_ATTRIBUTE);
  ConsoleWriteStringAt(CenteredColumn(PaddedCellsOf(Title.get())), gScreenArea.TopRow + 1, Title.get());
}

}  // namespace Lorimel
