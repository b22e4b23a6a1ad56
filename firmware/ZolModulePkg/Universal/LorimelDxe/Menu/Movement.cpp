// Moving the cursor over the menu, and the page after it.
//
// Up and Down treat the parts of a date or time as one option, pass over what cannot be selected, and wrap around. A
// run of such options that reaches beyond the page is scrolled through key by key, so that all of it can be read.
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

// Whether the page has changed.
bool ShowFrom(MENU_ENGINE& Menu, MENU_OPTION_RECORD& Option, UINTN Skip = 0) {
  MENU_OPTION_RECORD* Top = &AlignDateTimeGroup(Up, Option);
  const bool Changed = Top != Menu.TopEntry || Skip != Menu.TopSkip;
  Menu.TopEntry = Top;
  Menu.TopSkip = Skip;
  Menu.RedrawAll |= Changed;
  return Changed;
}

// Stops early rather than hide any of the cursor's option at the top.
void ScrollDown(MENU_ENGINE& Menu, UINTN Rows) {
  const STATEMENT_RECORD* Limit = Menu.Cursor->Statement;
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

// Whether the page has changed.
bool ShowCursorAtBottom(MENU_ENGINE& Menu) {
  UINTN Rows = HeightOf(Menu, *Menu.Cursor);
  MENU_OPTION_RECORD& Top = FillPageUpward(Menu, AlignDateTimeGroup(Up, *Menu.Cursor), Rows);
  return ShowFrom(Menu, Top, Top.Statement == Menu.Cursor->Statement ? 0 : CellsLeft(Rows, Menu.PageRows()));
}

// How many rows the page has from the first of the cursor's option on; 0 when that row is not on it.
UINTN RowsLeftAtCursor(const MENU_ENGINE& Menu) {
  UINTN Above = 0;
  const MENU_OPTION_RECORD* Option = Menu.TopEntry;
  for (; Option != nullptr && Option != Menu.Cursor; Option = NeighborOf(Down, *Option)) {
    Above += Option->LineCount;
  }
  return Option != nullptr && Above >= Menu.TopSkip ? CellsLeft(Menu.PageRows(), Above - Menu.TopSkip) : 0;
}

// The cursor

// Puts the cursor on the nearest option that can be selected, at most Rows from the given one.
void SelectWithin(MENU_ENGINE& Menu, MENU_OPTION_RECORD& Start, Direction Way, UINTN Rows) {
  Menu.Cursor = &Start;
  StepToSelectable(Menu.Selection, Way, Menu.Cursor, Rows);
  Menu.Cursor = &AlignDateTimeGroup(Up, *Menu.Cursor);
  Menu.RedrawLine = true;
}

void SelectNear(MENU_ENGINE& Menu, MENU_OPTION_RECORD& Start, Direction Way) {
  SelectWithin(Menu, Start, Way, Menu.PageRows() - 1);
}

MENU_STATE GoToPageAt(MENU_ENGINE& Menu, MENU_OPTION_RECORD& Top) {
  ShowFrom(Menu, Top);
  SelectNear(Menu, *Menu.TopEntry, Down);
  return MS_CHECK_SELECTION;
}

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

MENU_STATE StepWithinGroup(MENU_ENGINE& Menu, Direction Way) {
  if (Menu.Cursor != &AlignDateTimeGroup(Way, *Menu.Cursor)) {
    Menu.Cursor = NeighborOf(Way, *Menu.Cursor);
  }
  return MS_CHECK_SELECTION;
}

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

MENU_STATE UpState(MENU_ENGINE& Menu) {
  const MENU_OPTION_RECORD& Current = AlignDateTimeGroup(Up, *Menu.Cursor);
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

MENU_STATE DownState(MENU_ENGINE& Menu) {
  const MENU_OPTION_RECORD& Current = AlignDateTimeGroup(Down, *Menu.Cursor);
  if (MenuOptionIsLast(Down, Current)) {
    return GoToPageAt(Menu, FirstOption());
  }
  Menu.Cursor = NeighborOf(Down, Current);

  UINTN Row = Current.ScreenRow + Current.LineCount;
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

MENU_STATE PageUpState(MENU_ENGINE& Menu) {
  if (MenuOptionIsLast(Up, *Menu.Cursor)) {
    return MS_CHECK_SELECTION;
  }
  MENU_OPTION_RECORD* Above = NeighborOf(Up, *Menu.TopEntry);
  return GoToPageAt(Menu, Above != nullptr ? TopOfPageEndingWith(Menu, *Above) : FirstOption());
}

// The next page begins with the first option that this one does not show whole.
MENU_STATE PageDownState(MENU_ENGINE& Menu) {
  if (MenuOptionIsLast(Down, *Menu.Cursor)) {
    return MS_CHECK_SELECTION;
  }
  MENU_OPTION_RECORD* Next = Menu.TopEntry;
  UINTN Rows = 0;
  for (; Rows < Menu.PageRows() && Next != &LastOption(); Next = NeighborOf(Down, *Next)) {
    Rows += Next->LineCount;
  }
  if (Rows < Menu.PageRows()) {
    SelectWithin(Menu, LastOption(), Up, Rows);
    return MS_CHECK_SELECTION;
  }
  MENU_OPTION_RECORD& Passed = *NeighborOf(Up, *Next);
  const bool IsCut = Rows > Menu.PageRows() && Passed.Statement != Menu.TopEntry->Statement;
  return GoToPageAt(Menu, IsCut ? Passed : *Next);
}

bool SettleCursor(MENU_ENGINE& Menu) {
  BROWSER_SELECTION& Selection = Menu.Selection;
  if (std::exchange(Menu.FirstHighlight, false)) {
    SelectNear(Menu, FirstOption(), Down);
  }

  // A target is shown whole if it can be. Any other option only has to begin on the page.
  UINTN RowsWanted = 1;
  if (Selection.TargetQuestionId != 0) {
    MENU_OPTION_RECORD* Target = FindTargetOption(Selection);
    Menu.Cursor = Target != nullptr ? Target : Menu.TopEntry;
    RowsWanted = HeightOf(Menu, *Menu.Cursor);
  }
  if (RowsLeftAtCursor(Menu) < RowsWanted) {
    const bool IsAtTop = Menu.Cursor->Statement == Menu.TopEntry->Statement;
    if (IsAtTop ? ShowFrom(Menu, *Menu.Cursor) : ShowCursorAtBottom(Menu)) {
      return false;
    }
  }
  Selection.TargetQuestionId = 0;
  return true;
}

}  // namespace Lorimel
