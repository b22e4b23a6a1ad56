// Keeping questions up to date while the menu waits: on a timer, or when their driver signals an event group.
#pragma once

#include "LorimelDxe/Menu/Options.h"

#include <Library/EventLib.h>

namespace Lorimel {

// Ties a question to its place on the screen, until the next full repaint.
struct REFRESH_RECORD {
  REFRESH_RECORD* Next = nullptr;
  MENU_OPTION_RECORD* ShownOption = nullptr;
  BROWSER_SELECTION* Selection = nullptr;
  UINTN Column = 0;
  UINTN Row = 0;
  UINTN Attribute = 0;
  OwnedEvent Event;
};

// Adds an option that has just been drawn to the lists that its statement asks for.
void RefreshListsAdd(BROWSER_SELECTION& Selection, MENU_OPTION_RECORD& Option);
void RefreshListsFree();

// Lets every entry redraw its value in the colour that it now has.
void RefreshListsHighlight(const MENU_OPTION_RECORD* Highlighted);

// Reads the question from its driver, sends the driver a changing callback and redraws the first row of the value.
EFI_STATUS RefreshQuestionValue(const REFRESH_RECORD& Entry);

// Refreshes them all, whatever their own intervals. Timeout means that the wait may go on, success that the form set
// has to be reloaded.
EFI_STATUS RefreshTimedQuestions();

// Gives up after Timeout, in the timers' units. With a Timeout of 0 it refreshes the timed questions every
// RefreshInterval seconds, unless that is 0 too, and also returns when that fails or calls for a reload.
EFI_STATUS WaitForEventOrTimer(EFI_EVENT Event, UINT64 Timeout, UINT8 RefreshInterval);

}  // namespace Lorimel
