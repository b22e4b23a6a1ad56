// The start and the end of the menu engine, and the loop that runs its states.
#include "LorimelDxe/Menu/Engine.h"

#include "LorimelDxe/Display/Colors.h"
#include "LorimelDxe/Display/Frame.h"
#include "LorimelDxe/Display/Print.h"
#include "LorimelDxe/Display/StatusBar.h"
#include "LorimelDxe/Menu/Navigation.h"
#include "LorimelDxe/Menu/Refresh.h"
#include "LorimelDxe/Parser/Parser.h"

namespace Lorimel {
namespace {

// Above and below the menu lies a row for the scroll arrow.
constexpr UINTN SCROLL_ARROW_ROWS = 1;
constexpr UINTN MODAL_INDENT_DIVISOR = 6;
constexpr UINTN EXIT_CURSOR_GAP = 4;

MENU_ENGINE LayOutMenu(BROWSER_SELECTION& Selection) {
  const UINTN Top = gScreenArea.TopRow + (IsFrontPage() ? BANNER_ROWS : TITLE_BOX_ROWS) + SCROLL_ARROW_ROWS;
  const UINTN Bottom = std::max(Top, CellsLeft(FooterTopRow(), SCROLL_ARROW_ROWS + 1));
  const UINTN Indent = Selection.ShownForm->IsModal ? ScreenWidth() / MODAL_INDENT_DIVISOR : 0;
  Selection.MenuTopRow = Top;
  Selection.MenuBottomRow = Bottom;
  Selection.PromptColumn = gScreenArea.LeftColumn + PROMPT_MARGIN + Indent;
  Selection.OptionColumn = gScreenArea.LeftColumn + gPromptWidth + 1;
  return {.Selection = Selection, .MenuTop = Top, .MenuBottom = Bottom, .Indent = Indent};
}

// Without pool for a new entry the form has no history: its highlight is not remembered, and Esc leaves the form set.
void RecallHistory(BROWSER_SELECTION& Selection) {
  MENU_HISTORY_ENTRY* CurrentMenu = MenuHistoryEnter(Selection, nullptr);
  Selection.MenuHistoryEntry = CurrentMenu;
  if (CurrentMenu != nullptr && Selection.TargetQuestionId == 0) {
    Selection.TargetQuestionId = CurrentMenu->LastQuestionId;
    Selection.DateTimePart = CurrentMenu->LastDateTimePart;
  }
}

MENU_STATE InitializeState(MENU_ENGINE& Menu) {
  Menu.Selection.ChosenStatement = nullptr;
  Menu.Selection.NextAction = SELECTION_ACTION_NONE;
  RecallHistory(Menu.Selection);
  ConsoleShowCursor(false);
  StatusBarUpdate(&Menu.Selection, STATUS_REFRESH, true);
  return gMenuOptions.Empty() ? MS_READ_KEY : MS_CHECK_SELECTION;
}

MENU_STATE CheckSelectionState(MENU_ENGINE& Menu) {
  if (Menu.Selection.NextAction != SELECTION_ACTION_NONE) {
    return MS_EXIT;
  }
  if (gMenuOptions.Empty()) {
    // There is nothing to draw, but a dialog may have to go.
    ClearMenuArea(Menu, BLANK_ATTRIBUTE);
    return MS_PREPARE_KEY;
  }
  return MS_REPAINT;
}

MENU_STATE PrepareKeyState(MENU_ENGINE& Menu) {
  Menu.Operation = OP_NONE;
  return MS_READ_KEY;
}

void ExitState(const MENU_ENGINE& Menu) {
  RefreshListsFree();
  ConsoleSetAttribute(PLAIN_ATTRIBUTE);
  ConsoleMoveCursor(0, Menu.DrawRow + EXIT_CURSOR_GAP);
  ConsoleShowCursor(true);
  gST->ConOut->OutputString(gST->ConOut, u"\n");
}

MENU_STATE RunState(MENU_STATE State, MENU_ENGINE& Menu) {
  switch (State) {
    case MS_INITIALIZE: return InitializeState(Menu);
    case MS_CHECK_SELECTION: return CheckSelectionState(Menu);
    case MS_REPAINT: return RepaintState(Menu);
    case MS_HIGHLIGHT: return HighlightState(Menu);
    case MS_UPDATE_HELP: return UpdateHelpState(Menu);
    case MS_PREPARE_KEY: return PrepareKeyState(Menu);
    case MS_READ_KEY: return ReadKeyState(Menu);
    case MS_SCREEN_OPERATION: return ScreenOperationState(Menu);
    case MS_SELECT: return SelectState(Menu);
    case MS_RESET: return ResetState(Menu);
    case MS_LEFT: return LeftState(Menu);
    case MS_RIGHT: return RightState(Menu);
    case MS_UP: return UpState(Menu);
    case MS_PAGE_UP: return PageUpState(Menu);
    case MS_PAGE_DOWN: return PageDownState(Menu);
    case MS_DOWN: return DownState(Menu);
    case MS_DEFAULT: return DefaultState(Menu);
    case MS_HOT_KEY: return HotKeyState(Menu);
    case MS_NO_OPERATION: return MS_CHECK_SELECTION;
    case MS_EXIT: break;
  }
  return MS_EXIT;
}

}  // namespace

void RunMenuLoop(BROWSER_SELECTION& Selection) {
  MENU_ENGINE Menu = LayOutMenu(Selection);
  for (MENU_STATE State = MS_INITIALIZE; State != MS_EXIT;) {
    State = RunState(State, Menu);
  }
  ExitState(Menu);
}

}  // namespace Lorimel
