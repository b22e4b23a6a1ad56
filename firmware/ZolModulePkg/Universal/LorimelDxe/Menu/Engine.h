// The menu engine: a state machine over one record, with a function for each state that returns the next.
//
// A round draws whatever has changed, reads a key and carries out its operation:
//
//   CHECK_SELECTION -> REPAINT -> HIGHLIGHT -> UPDATE_HELP -> PREPARE_KEY -> READ_KEY -> SCREEN_OPERATION -> ...
#pragma once

#include "LorimelDxe/Browser/Control.h"
#include "LorimelDxe/Display/TextLines.h"
#include "LorimelDxe/Menu/Options.h"

namespace Lorimel {

// Shows the menu that has been built for the selection's form until there is a next action. The statement that gave
// rise to it, if any, is then the chosen one.
void RunMenuLoop(BROWSER_SELECTION& Selection);

enum MENU_STATE : UINT8 {
  MS_INITIALIZE,
  MS_CHECK_SELECTION,
  MS_REPAINT,
  MS_HIGHLIGHT,
  MS_UPDATE_HELP,
  MS_PREPARE_KEY,
  MS_READ_KEY,
  MS_SCREEN_OPERATION,
  MS_SELECT,
  MS_RESET,
  MS_LEFT,
  MS_RIGHT,
  MS_UP,
  MS_PAGE_UP,
  MS_PAGE_DOWN,
  MS_DOWN,
  MS_DEFAULT,
  MS_NO_OPERATION,
  MS_EXIT,
  MS_HOT_KEY,
};

enum MENU_OPERATION : UINT8 {
  OP_NONE,
  OP_SELECT,
  OP_UP,
  OP_DOWN,
  OP_LEFT,
  OP_RIGHT,
  OP_RESET,
  OP_PAGE_UP = 8,
  OP_PAGE_DOWN,
  OP_HOT_KEY,
};

struct MENU_ENGINE {
  BROWSER_SELECTION& Selection;

  // The first and last row of the menu, and how far a modal form is set in.
  const UINTN MenuTop;
  const UINTN MenuBottom;
  const UINTN Indent;

  // The page: its first option, which is never a later part of a date or time, and how many rows of that lie above it.
  MENU_OPTION_RECORD* TopEntry = gMenuOptions.First();
  UINTN TopSkip = 0;

  // Where the highlight is to be, and where the screen has it. Both may rest on an option that cannot be selected,
  // which then looks no different.
  MENU_OPTION_RECORD* Cursor = gMenuOptions.First();
  MENU_OPTION_RECORD* Highlighted = nullptr;
  bool FirstHighlight = true;

  bool RedrawAll = true;
  bool RedrawLine = true;   // the help text starts afresh
  UINTN DrawRow = MenuTop;  // below the last option drawn
  UINT8 MinInterval = 0;    // the shortest refresh interval on the page

  // The help text of the highlighted option. One that is too long has pages, with a marker line towards each neighbour.
  TextLines HelpLines;
  UINTN HelpPage = 0;
  UINTN HelpPageCount = 1;

  MENU_OPERATION Operation = OP_NONE;
  const KEY_BINDING* ChosenKey = nullptr;
  EFI_DEFAULT_ID ResetStoreId = 0;

  UINTN PageRows() const { return MenuBottom - MenuTop + 1; }
  // The rows of an option that lie above the page.
  UINTN SkipOf(const MENU_OPTION_RECORD& Option) const { return Option.Statement == TopEntry->Statement ? TopSkip : 0; }
  bool IsModal() const { return Selection.ShownForm->IsModal; }
};

// Drawing.cpp
MENU_STATE RepaintState(MENU_ENGINE& Menu);
MENU_STATE HighlightState(MENU_ENGINE& Menu);
void ClearMenuArea(const MENU_ENGINE& Menu, UINTN Attribute);

// Help.cpp
MENU_STATE UpdateHelpState(MENU_ENGINE& Menu);

// Keys.cpp
MENU_STATE ReadKeyState(MENU_ENGINE& Menu);
MENU_STATE ScreenOperationState(MENU_ENGINE& Menu);

// Actions.cpp
MENU_STATE SelectState(MENU_ENGINE& Menu);
MENU_STATE ResetState(MENU_ENGINE& Menu);
MENU_STATE DefaultState(MENU_ENGINE& Menu);
MENU_STATE HotKeyState(MENU_ENGINE& Menu);
// Steps the highlighted number, date or time, down for SCAN_LEFT and up for SCAN_RIGHT.
void AdjustValue(MENU_ENGINE& Menu, UINT16 ScanCode);

// Movement.cpp, which changes the page and the cursor and draws neither
MENU_STATE LeftState(MENU_ENGINE& Menu);
MENU_STATE RightState(MENU_ENGINE& Menu);
MENU_STATE UpState(MENU_ENGINE& Menu);
MENU_STATE DownState(MENU_ENGINE& Menu);
MENU_STATE PageUpState(MENU_ENGINE& Menu);
MENU_STATE PageDownState(MENU_ENGINE& Menu);
// Puts the cursor on the selection's target question, if it has one, and scrolls until the cursor is in view. False
// when that changed the page, which then has to be drawn before this is asked again.
bool SettleCursor(MENU_ENGINE& Menu);

}  // namespace Lorimel
