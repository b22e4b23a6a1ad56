// The dialogs in which values are entered. Each gives device-error when the user cancels it.
#pragma once

#include "LorimelDxe/Menu/Options.h"

namespace Lorimel {

// Edits String, which has room for the question's RangeMax characters and a terminator, and stores nothing. Too short
// a text ends the dialog as if it had been cancelled.
EFI_STATUS StringDialogRead(const MENU_OPTION_RECORD& Option, const CHAR16* Prompt, CHAR16* String);

// Edits a number, or a part of a date or time, where it stands. A pending arrow key steps it; otherwise it is typed.
EFI_STATUS NumericFieldEdit(BROWSER_SELECTION& Selection, MENU_OPTION_RECORD& Option);

// Keeps the day of a date within its month after the month or the year has changed.
void DateDayClamp(STATEMENT_RECORD& Question, UINTN Part);

// The pick list of a one-of question or an ordered list. It leaves the question's options in the order shown.
EFI_STATUS ChoicePopUpRun(BROWSER_SELECTION& Selection, const MENU_OPTION_RECORD& Option);

// Asks for the old password, if there is one, and twice for the new, which goes to the driver at once.
EFI_STATUS PasswordEdit(BROWSER_SELECTION& Selection, const MENU_OPTION_RECORD& Option);

}  // namespace Lorimel
