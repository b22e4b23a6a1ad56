// Showing the value of a menu option as text, and letting the user change it.
#pragma once

#include "LorimelDxe/Menu/Options.h"

namespace Lorimel {

// Without Selected, gives the value's text, or null for a statement that shows none. A value that matches none of its
// options brings up a dialog. It is then repaired and answered with not-found, or else marked as beyond repair.
//
// With Selected, edits the value. After an error, device-error for a cancelled dialog, it is as it was.
EFI_STATUS OptionValueProcess(BROWSER_SELECTION& Selection, MENU_OPTION_RECORD& Option, bool Selected,
                              PoolString& OptionString);

// Sends the configuration string of an action, if it has one, to the driver.
EFI_STATUS ActionConfigSend(const BROWSER_SELECTION& Selection, const STATEMENT_RECORD& Question);

// The number as its display flags ask for it; empty when they name no format, null when the pool has run out.
PoolString NumericValueFormat(const STATEMENT_RECORD& Question);

// The month, day or year of a date, or the hour, minute or second of a time.
UINT16 DateTimePartGet(const STATEMENT_RECORD& Question, UINTN Part);

// What follows a part: a separator, or the closing bracket.
CHAR16 DateTimePartEnd(const STATEMENT_RECORD& Question, UINTN Part);

// The digits of a part, when it is shown or typed.
UINTN DateTimePartDigits(const STATEMENT_RECORD& Question, UINTN Part);

}  // namespace Lorimel
