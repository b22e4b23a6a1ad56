// Moving the cursor over the menu, and the page after it.
//
// Up and Down treat the parts of a date or time as one option, pass over what cannot be selected, and wrap around. A
// run of such options that reaches beyond the page is scrolled through key by key, so that all of it can be read. An
// option that goes on below the page keeps the cursor while Down brings in the rest of it, at most a page at a time,
// and Up takes the page back through it the same way; so every row of every option can be brought onto the screen.
#include "LorimelDxe/Display/Print.h"
#include "LorimelDxe/Display/StatusBar.h"
#include "LorimelDxe/Menu/Engine.h"

namespace Lorimel {
namespace {

using enum Direction;

MENU_OPTION_RECORD& FirstOption() {
  return *gMenuOptions.First();
}

MENU_OPTION_RECORD& LastOption() {
  return *gMenuOptions.Records().Last();
}

// The rows of a whole statement.
UINTN HeightOf(const MENU_ENGINE& Menu, MENU_OPTION_RECORD& Option) {
  return MenuOptionRows(Menu.Selection, AlignDateTimeGroup(Down, Option));
}

// The page

// The page begins with the first row of a whole statement, or Skip rows into it. Whether the page has changed.
bool ShowFrom(MENU_ENGINE& Menu, MENU_OPTION_RECORD& Option, UINTN Skip = 0) {
  MENU_OPTION_RECORD* Top = &AlignDateTimeGroup(Up, Option);
  const bool Changed = Top != Menu.TopEntry || Skip != Menu.TopSkip;
  Menu.TopEntry = Top;
  Menu.TopSkip = Skip;
  Menu.RedrawAll |= Changed;
  return Changed;
}

// Moves the page down by Rows. Unless it may cut into the cursor's option, it stops early rather than hide any of
// that at the top, so that an option that the cursor moves to shows from its first row.
void ScrollDown(MENU_ENGINE& Menu, UINTN Rows, bool MayCutCursor = false) {
  const STATEMENT_RECORD* Limit = MayCutCursor ? nullptr : Menu.Cursor->Statement;
  MENU_OPTION_RECORD* Top = Menu.TopEntry;
  UINTN Skip = Menu.TopSkip + Rows;
  while (Top->Statement != Limit && Skip >= Top->LineCount) {
    Skip -= Top->LineCount;
    Top = NeighborOf(Down, *Top);
  }
  ShowFrom(Menu, *Top, Top->Statement == Limit ? 0 : Skip);
}

// Walks up from an option for as long as the options passed, together with the Rows already taken, leave room on a
// page. Returns the option reached; Rows exceeds the page when that one does not fit whole.
MENU_OPTION_RECORD& FillPageUpward(const MENU_ENGINE& Menu, MENU_OPTION_RECORD& From, UINTN& Rows) {
  MENU_OPTION_RECORD* Top = &From;
  while (Rows < Menu.PageRows() && !MenuOptionIsLast(Up, *Top)) {
    Top = NeighborOf(Up, *Top);
    Rows += MenuOptionRows(Menu.Selection, *Top);
  }
  return *Top;
}

// The page that ends with the given option, without a cut one at its top. An option taller than a page stands alone.
MENU_OPTION_RECORD& TopOfPageEndingWith(const MENU_ENGINE& Menu, MENU_OPTION_RECORD& Last) {
  UINTN Rows = MenuOptionRows(Menu.Selection, Last);
  MENU_OPTION_RECORD& Top = FillPageUpward(Menu, Last, Rows);
  return Rows > Menu.PageRows() && &Top != &Last ? *NeighborOf(Down, Top) : Top;
}

// The page that ends with the cursor's option, for a cursor that lies below the page. Whether the page has changed.
bool ShowCursorAtBottom(MENU_ENGINE& Menu) {
  UINTN Rows = HeightOf(Menu, *Menu.Cursor);
  MENU_OPTION_RECORD& Top = FillPageUpward(Menu, AlignDateTimeGroup(Up, *Menu.Cursor), Rows);
  return ShowFrom(Menu, Top, Top.Statement == Menu.Cursor->Statement ? 0 : CellsLeft(Rows, Menu.PageRows()));
}

// How many rows the page has from the first of the cursor's option on; 0 when that row is not on it. The cursor is in
// view when this is at least one row, or when the page begins inside its option.
UINTN RowsLeftAtCursor(const MENU_ENGINE& Menu) {
  UINTN Above = 0;
  const MENU_OPTION_RECORD* Option = Menu.TopEntry;
  for (; Option != nullptr && Option != Menu.Cursor; Option = NeighborOf(Down, *Option)) {
    Above += Option->LineCount;
  }
  return Option != nullptr && Above >= Menu.TopSkip ? CellsLeft(Menu.PageRows(), Above - Menu.TopSkip) : 0;
}

// The cursor

// Puts the cursor on the nearest option that can be selected, at most Rows from the given one, so that it stays on the
// page that those rows belong to.
void SelectWithin(MENU_ENGINE& Menu, MENU_OPTION_RECORD& Start, Direction Way, UINTN Rows) {
  Menu.Cursor = &Start;
  StepToSelectable(Menu.Selection, Way, Menu.Cursor, Rows);
  Menu.Cursor = &AlignDateTimeGroup(Up, *Menu.Cursor);
  Menu.RedrawLine = true;
}

void SelectNear(MENU_ENGINE& Menu, MENU_OPTION_RECORD& Start, Direction Way) {
  SelectWithin(Menu, Start, Way, Menu.PageRows() - 1);
}

// Page Up and Page Down, and the wrap at either end, show a page from its top with its first selectable option.
MENU_STATE GoToPageAt(MENU_ENGINE& Menu, MENU_OPTION_RECORD& Top) {
  ShowFrom(Menu, Top);
  SelectNear(Menu, *Menu.TopEntry, Down);
  return MS_CHECK_SELECTION;
}

// Up from the first option shows the last page, which ends with the last option, and its last selectable one.
MENU_STATE GoToLastPage(MENU_ENGINE& Menu) {
  ShowFrom(Menu, TopOfPageEndingWith(Menu, LastOption()));
  SelectNear(Menu, LastOption(), Up);
  return MS_CHECK_SELECTION;
}

// A step that has neither reached something to select nor scrolled is followed by another.
MENU_STATE EndStep(MENU_ENGINE& Menu, bool Scrolled) {
  Menu.Cursor = &AlignDateTimeGroup(Up, *Menu.Cursor);
  Menu.RedrawLine = true;
  InputErrorShow(false);
  return Scrolled || MenuOptionIsSelectable(*Menu.Cursor) ? MS_CHECK_SELECTION : MS_SCREEN_OPERATION;
}

// Left and Right move between the parts of a date or time, and stop at its ends.
MENU_STATE StepWithinGroup(MENU_ENGINE& Menu, Direction Way) {
  if (Menu.Cursor != &AlignDateTimeGroup(Way, *Menu.Cursor)) {
    Menu.Cursor = NeighborOf(Way, *Menu.Cursor);
  }
  return MS_CHECK_SELECTION;
}

// A link or a refresh may aim the cursor at a question, and at a part of a date or time.
MENU_OPTION_RECORD* FindTargetOption(const BROWSER_SELECTION& Selection) {
  return gMenuOptions.Find([&](const MENU_OPTION_RECORD& Option) {
    return Option.Statement->QuestionId == Selection.TargetQuestionId &&
           (!Option.Statement->IsDateOrTime() || Option.DateTimePart == Selection.DateTimePart);
  });
}

}  // namespace

MENU_STATE LeftState(MENU_ENGINE& Menu) {
  return StepWithinGroup(Menu, Up);
}

MENU_STATE RightState(MENU_ENGINE& Menu) {
  return StepWithinGroup(Menu, Down);
}

// Up takes the page back through an option that it begins inside, a page at a time. Otherwise the cursor goes to the
// nearest selectable option above, and an option that does not fit above the old one is shown from its first row.
MENU_STATE UpState(MENU_ENGINE& Menu) {
  MENU_OPTION_RECORD& Current = AlignDateTimeGroup(Up, *Menu.Cursor);
  const UINTN Skip = Menu.SkipOf(Current);
  if (Skip != 0) {
    ShowFrom(Menu, Current, Skip - std::min(Skip, Menu.PageRows()));
    return EndStep(Menu, true);
  }
  if (MenuOptionIsLast(Up, Current)) {
    return GoToLastPage(Menu);
  }
  Menu.Cursor = NeighborOf(Up, Current);

  const UINTN RowsAbove = Current.ScreenRow - Menu.MenuTop;
  const UINTN Distance = MenuOptionRows(Menu.Selection, *Menu.Cursor);
  if (Distance > RowsAbove) {
    ShowFrom(Menu, *Menu.Cursor);
    return EndStep(Menu, true);
  }
  return StepToSelectable(Menu.Selection, Up, Menu.Cursor, RowsAbove - Distance) ? EndStep(Menu, false)
                                                                                 : GoToLastPage(Menu);
}

// Down brings in the rest of an option that goes on below the page, a page at a time. Otherwise the cursor goes to the
// nearest selectable option below, and the page scrolls just enough to show that.
MENU_STATE DownState(MENU_ENGINE& Menu) {
  const MENU_OPTION_RECORD& Current = AlignDateTimeGroup(Down, *Menu.Cursor);
  UINTN Row = Current.ScreenRow + CellsLeft(Current.LineCount, Menu.SkipOf(Current));
  if (Row > Menu.MenuBottom + 1) {
    ScrollDown(Menu, std::min(Row - (Menu.MenuBottom + 1), Menu.PageRows()), true);
    return EndStep(Menu, true);
  }
  if (MenuOptionIsLast(Down, Current)) {
    return GoToPageAt(Menu, FirstOption());
  }
  Menu.Cursor = NeighborOf(Down, Current);

  if (Row <= Menu.MenuBottom) {
    const std::optional<UINTN> Passed = StepToSelectable(Menu.Selection, Down, Menu.Cursor, Menu.MenuBottom - Row);
    if (!Passed) {
      return GoToPageAt(Menu, FirstOption());
    }
    Row += *Passed;
  }
  const UINTN Overhang = CellsLeft(Row + HeightOf(Menu, *Menu.Cursor), Menu.MenuBottom + 1);
  if (Overhang != 0) {
    ScrollDown(Menu, Overhang);
  }
  return EndStep(Menu, Overhang != 0);
}

// Page Up shows the page that ends just above this one, or the first page; it does nothing on the first option shown
// from its first row.
MENU_STATE PageUpState(MENU_ENGINE& Menu) {
  if (MenuOptionIsLast(Up, *Menu.Cursor) && Menu.TopSkip == 0) {
    return MS_CHECK_SELECTION;
  }
  MENU_OPTION_RECORD* Above = NeighborOf(Up, *Menu.TopEntry);
  return GoToPageAt(Menu, Above != nullptr ? TopOfPageEndingWith(Menu, *Above) : FirstOption());
}

// The next page begins with the first option that this one does not show whole. On the last page, which may begin
// inside an option, the highlight moves to its last selectable option instead.
MENU_STATE PageDownState(MENU_ENGINE& Menu) {
  if (MenuOptionIsLast(Down, *Menu.Cursor)) {
    return MS_CHECK_SELECTION;
  }
  MENU_OPTION_RECORD* Next = Menu.TopEntry;
  UINTN Rows = 0;
  for (; Rows < Menu.PageRows() && Next != &LastOption(); Next = NeighborOf(Down, *Next)) {
    Rows += CellsLeft(Next->LineCount, Menu.SkipOf(*Next));
  }
  if (Rows < Menu.PageRows()) {
    SelectWithin(Menu, LastOption(), Up, Rows);
    return MS_CHECK_SELECTION;
  }
  MENU_OPTION_RECORD& Passed = *NeighborOf(Up, *Next);
  const bool IsCut = Rows > Menu.PageRows() && Passed.Statement != Menu.TopEntry->Statement;
  return GoToPageAt(Menu, IsCut ? Passed : *Next);
}

// A cursor that has left the page, after an edit or a jump to a target, brings the page to it.
bool SettleCursor(MENU_ENGINE& Menu) {
  BROWSER_SELECTION& Selection = Menu.Selection;
  if (std::exchange(Menu.FirstHighlight, false)) {
    SelectNear(Menu, FirstOption(), Down);
  }

  // A target is shown whole if it can be. Any other option only has to begin on the page, or be the one that the page
  // begins inside.
  UINTN RowsWanted = 1;
  if (Selection.TargetQuestionId != 0) {
    MENU_OPTION_RECORD* Target = FindTargetOption(Selection);
    Menu.Cursor = Target != nullptr ? Target : Menu.TopEntry;
    RowsWanted = HeightOf(Menu, *Menu.Cursor);
  }
  const bool IsAtTop = Menu.Cursor->Statement == Menu.TopEntry->Statement;
  const bool IsScrolledThrough = IsAtTop && Menu.TopSkip != 0 && Selection.TargetQuestionId == 0;
  if (!IsScrolledThrough && RowsLeftAtCursor(Menu) < RowsWanted) {
    if (IsAtTop ? ShowFrom(Menu, *Menu.Cursor) : ShowCursorAtBottom(Menu)) {
      return false;
    }
  }
  Selection.TargetQuestionId = 0;
  return true;
}

}  // namespace Lorimel
