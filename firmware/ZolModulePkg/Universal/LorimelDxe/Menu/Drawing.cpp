// Drawing the page of the menu, and moving the highlight on it.
#include "LorimelDxe/Display/Colors.h"
#include "LorimelDxe/Display/Frame.h"
#include "LorimelDxe/Display/Print.h"
#include "LorimelDxe/Menu/Engine.h"
#include "LorimelDxe/Menu/Navigation.h"
#include "LorimelDxe/Menu/Refresh.h"

namespace Lorimel {
namespace {

constexpr UINTN LINK_MARK_OFFSET = 2;

// Prints a text downward from the option's row, without its first Skip lines and those that fall below the menu.
// Returns how many lines it has in all.
UINTN PrintLines(const MENU_ENGINE& Menu, const MENU_OPTION_RECORD& Option, const CHAR16* Text, UINTN Column,
                 UINTN Width, UINTN Skip) {
  const TextLines Lines = DisplayLinesOf(Text, Width);
  for (UINTN Line = Skip, Row = Option.ScreenRow; Line < Lines.size() && Row <= Menu.MenuBottom; ++Line, ++Row) {
    ConsoleWriteStringAt(Column, Row, Lines[Line].get());
  }
  return Lines.size();
}

void PrintPrompt(const MENU_ENGINE& Menu, const MENU_OPTION_RECORD& Option, UINTN Skip = 0) {
  PrintLines(Menu, Option, Option.PromptText.get(), Option.PromptColumn,
             PromptWidthOf(*Option.Statement, Option.HiiHandle), Skip);
}

void PrintValue(const MENU_ENGINE& Menu, MENU_OPTION_RECORD& Option, const CHAR16* Text, UINTN Skip = 0) {
  MenuOptionGrow(Option, PrintLines(Menu, Option, Text, Option.OptionColumn, gOptionWidth, Skip));
}

UINTN AttributeOf(const MENU_OPTION_RECORD& Option) {
  if (Option.IsGrayed) {
    return GRAYED_ATTRIBUTE;
  }
  return Option.Statement->Operand == EFI_IFR_SUBTITLE_OP ? SubtitleAttribute() : FieldAttribute();
}

EFI_STATUS DrawOption(MENU_ENGINE& Menu, MENU_OPTION_RECORD& Option, UINTN Skip) {
  const STATEMENT_RECORD& Statement = *Option.Statement;
  Option.ScreenRow = Menu.DrawRow;
  Option.PromptColumn = Menu.Selection.PromptColumn + (Statement.UnderSubtitle ? SUBTITLE_INDENT : 0);
  Option.OptionColumn = Menu.Selection.OptionColumn + Menu.Indent;

  PoolString Value = MenuOptionSecondText(Option);
  if (!Value) {
    RETURN_IF_ERROR(MenuOptionValueText(Menu.Selection, Option, Value, true));
  }
  ConsoleSetAttribute(AttributeOf(Option));
  if (Statement.Operand == EFI_IFR_REF_OP) {
    ConsoleWriteCharAt(Option.PromptColumn - LINK_MARK_OFFSET, Option.ScreenRow, GEOMETRICSHAPE_RIGHT_TRIANGLE);
  }
  PrintPrompt(Menu, Option, Skip);
  PrintValue(Menu, Option, Value.get(), Skip);
  return EFI_SUCCESS;
}

void WatchForRefresh(MENU_ENGINE& Menu, MENU_OPTION_RECORD& Option) {
  RefreshListsAdd(Menu.Selection, Option);
  const UINT8 Interval = Option.Statement->RefreshInterval;
  if (Interval != 0 && (Menu.MinInterval == 0 || Interval < Menu.MinInterval)) {
    Menu.MinInterval = Interval;
  }
}

void DrawScrollArrow(UINTN Row, CHAR16 Arrow) {
  ConsoleSetAttribute(SCROLL_ARROW_ATTRIBUTE);
  ConsoleWriteCharAt(gScreenArea.LeftColumn + gPromptWidth + gOptionWidth + 1, Row, Arrow);
}

EFI_STATUS DrawPage(MENU_ENGINE& Menu) {
  RefreshListsFree();
  ClearMenuArea(Menu, FieldAttribute());
  Menu.MinInterval = 0;
  Menu.Highlighted = nullptr;
  Menu.DrawRow = Menu.MenuTop;

  MENU_OPTION_RECORD* Option = Menu.TopEntry;
  for (; Option != nullptr && Menu.DrawRow <= Menu.MenuBottom; Option = gMenuOptions.After(*Option)) {
    const UINTN Skip = Menu.SkipOf(*Option);
    RETURN_IF_ERROR(DrawOption(Menu, *Option, Skip));
    WatchForRefresh(Menu, *Option);
    Menu.DrawRow = std::min(Menu.DrawRow + CellsLeft(Option->LineCount, Skip), Menu.MenuBottom + 1);
  }

  if (Menu.TopEntry != gMenuOptions.First()) {
    DrawScrollArrow(Menu.MenuTop - 1, ARROW_UP);
  }
  if (Option != nullptr) {
    DrawScrollArrow(Menu.MenuBottom + 1, ARROW_DOWN);
  }
  return EFI_SUCCESS;
}

// The highlight lies on the value, or on the prompt of an option without one.
void PaintHighlightArea(const MENU_ENGINE& Menu, MENU_OPTION_RECORD& Option, UINTN Attribute) {
  PoolString Value;
  MenuOptionValueText(Menu.Selection, Option, Value);
  ConsoleSetAttribute(Attribute);
  if (Value) {
    PrintValue(Menu, Option, Value.get(), Menu.SkipOf(Option));
  } else {
    PrintPrompt(Menu, Option, Menu.SkipOf(Option));
  }
}

void MoveHighlight(MENU_ENGINE& Menu, MENU_OPTION_RECORD& Option) {
  MENU_OPTION_RECORD* Former = std::exchange(Menu.Highlighted, &Option);
  if (Former != nullptr && MenuOptionIsSelectable(*Former)) {
    PaintHighlightArea(Menu, *Former, FieldAttribute());
  }
  const bool IsSelectable = MenuOptionIsSelectable(Option);
  if (IsSelectable) {
    if (MENU_HISTORY_ENTRY* History = Menu.Selection.MenuHistoryEntry) {
      History->LastQuestionId = Option.Statement->QuestionId;
      History->LastDateTimePart = Option.DateTimePart;
    }
    PaintHighlightArea(Menu, Option, HighlightAttribute());
  }
  RefreshListsHighlight(IsSelectable ? &Option : nullptr);
  DrawKeyHelp(Menu.Selection, Option, false);
}

}  // namespace

void ClearMenuArea(const MENU_ENGINE& Menu, UINTN Attribute) {
  const UINTN Left = gScreenArea.LeftColumn + Menu.Indent;
  const UINTN Right = Menu.IsModal() ? Left + gPromptWidth + gOptionWidth : gScreenArea.RightColumn;
  ClearScreenRows(Left, Right, Menu.MenuTop - 1, Menu.MenuBottom + 1, Attribute);
}

// A value that matches no option leaves its dialog on the page, which is then drawn again.
MENU_STATE RepaintState(MENU_ENGINE& Menu) {
  return Menu.RedrawAll && EFI_ERROR(DrawPage(Menu)) ? MS_REPAINT : MS_HIGHLIGHT;
}

MENU_STATE HighlightState(MENU_ENGINE& Menu) {
  if (!SettleCursor(Menu)) {
    return MS_REPAINT;
  }
  Menu.Selection.ChosenStatement = Menu.Cursor->Statement;
  if (Menu.Cursor != Menu.Highlighted) {
    MoveHighlight(Menu, *Menu.Cursor);
  }
  return MS_UPDATE_HELP;
}

}  // namespace Lorimel
