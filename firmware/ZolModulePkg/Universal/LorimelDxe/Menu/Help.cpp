// The help column beside the menu, and its pages.
#include "LorimelDxe/Browser/Texts.h"
#include "LorimelDxe/Display/Colors.h"
#include "LorimelDxe/Display/Print.h"
#include "LorimelDxe/FormSet/Strings.h"
#include "LorimelDxe/Menu/Engine.h"

namespace Lorimel {
namespace {

// A page in the middle gives a row to each of the two markers.
constexpr UINTN MARKER_ROWS = 2;

UINTN HelpRows(const MENU_ENGINE& Menu) {
  return Menu.PageRows() - 1;
}

UINTN HelpLineWidth() {
  return CellsLeft(gHelpBlockWidth, 1);
}

TextLines HelpTextFormat(const CHAR16* HelpText) {
  return DisplayLinesOf(HelpText, HelpLineWidth());
}

// A marker that the pool has no room for is taken as one that does not fit.
bool MarkerFits(EFI_STRING_ID Marker) {
  const PoolString Text = BrowserTextGetOrNull(Marker);
  return Text && PaddedCellsOf(Text.get()) < HelpLineWidth();
}

// Where there is no room for markers, a long text is cut.
UINTN PageCountFor(UINTN Lines, UINTN Rows) {
  if (Lines <= Rows || Rows <= MARKER_ROWS || !MarkerFits(STR_MORE_UP) || !MarkerFits(STR_MORE_DOWN)) {
    return 1;
  }
  // The first page and the last have one marker only, and so a line more than the others.
  const UINTN MiddlePageLines = Rows - MARKER_ROWS;
  return (Lines - MARKER_ROWS + MiddlePageLines - 1) / MiddlePageLines;
}

void LoadHelp(MENU_ENGINE& Menu) {
  const MENU_OPTION_RECORD* MenuOption = Menu.Highlighted;
  ASSERT(MenuOption != nullptr);
  Menu.HelpLines = {};
  if (MenuOption->Statement->Help != 0 && MenuOptionIsSelectable(*MenuOption)) {
    // Without pool the help stays empty, or ends early.
    Menu.HelpLines = HelpTextFormat(BrowserStringGetOrNull(MenuOption->Statement->Help, MenuOption->HiiHandle).get());
  }
  Menu.HelpPage = 0;
  Menu.HelpPageCount = PageCountFor(Menu.HelpLines.size(), HelpRows(Menu));
}

void DrawMarker(EFI_STRING_ID Marker, UINTN Row) {
  const PoolString Text = BrowserTextGetOrNull(Marker);
  if (!Text) {
    return;
  }
  ConsoleSetAttribute(HELP_MARKER_ATTRIBUTE);
  ConsoleWriteStringAt(gScreenArea.RightColumn - PaddedCellsOf(Text.get()) - 1, Row, Text.get());
}

void DrawHelp(const MENU_ENGINE& Menu) {
  const UINTN Column = gScreenArea.RightColumn - gHelpBlockWidth;
  ClearScreenRows(Column, gScreenArea.RightColumn, Menu.MenuTop, Menu.MenuBottom, FieldAttribute());

  UINTN Line = 0;
  UINTN Row = Menu.MenuTop;
  UINTN EndRow = Menu.MenuBottom + 1;
  if (Menu.HelpPage > 0) {
    Line = Menu.HelpPage * (HelpRows(Menu) - MARKER_ROWS) + 1;
    DrawMarker(STR_MORE_UP, Row++);
  }
  if (Menu.HelpPage + 1 < Menu.HelpPageCount) {
    EndRow = Menu.MenuBottom - 1;
    DrawMarker(STR_MORE_DOWN, EndRow);
  }

  ConsoleSetAttribute(HELP_ATTRIBUTE);
  for (; Line < Menu.HelpLines.size() && Row < EndRow; ++Line, ++Row) {
    ConsoleWriteStringAt(Column, Row, Menu.HelpLines[Line].get());
  }
  ConsoleMoveCursor(gScreenArea.RightColumn - 1, Menu.MenuBottom);
}

}  // namespace

MENU_STATE UpdateHelpState(MENU_ENGINE& Menu) {
  if (!Menu.IsModal()) {
    if (Menu.RedrawAll || Menu.RedrawLine) {
      LoadHelp(Menu);
    }
    DrawHelp(Menu);
  }
  Menu.RedrawAll = false;
  Menu.RedrawLine = false;
  return MS_PREPARE_KEY;
}

}  // namespace Lorimel
