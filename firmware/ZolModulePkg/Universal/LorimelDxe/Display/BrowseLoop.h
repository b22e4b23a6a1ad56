// The loop that shows one form after another, and the driver callbacks that go with it.
#pragma once

#include "LorimelDxe/Browser/Selection.h"

namespace Lorimel {

// Set when any driver replaces or removes a forms package. Whoever calls a driver clears it before and looks after.
inline bool gFormPackagesUpdated = false;

// Clears the flag and, if it was set, asks for the form set to be parsed again.
bool ReloadIfFormsUpdated(BROWSER_SELECTION& Selection);

// Gives the selection's freshly parsed form set its values, retains it, and shows it until NextAction says to leave it
// or to reload it. Not-found when the target form does not exist or is suppressed.
EFI_STATUS RunFormBrowserLoop(BROWSER_SELECTION& Selection);

// Draws the title and the menu of the shown form, and returns when the user has chosen something or left.
EFI_STATUS PresentForm(BROWSER_SELECTION& Selection);

// Brings the results of a form's conditions, values and rules up to date.
EFI_STATUS RefreshFormConditions(FORMSET_RECORD& FormSet, FORM_RECORD& Form);

// Calls the driver for one question of the shown form, or for all of them when Statement is null, and does what it
// asks for after a change. Returns the status of the last call, with unsupported counting as success.
EFI_STATUS RunQuestionCallbacks(BROWSER_SELECTION& Selection, STATEMENT_RECORD* Statement, EFI_BROWSER_ACTION Action,
                                bool SkipSaveOrDiscard);

}  // namespace Lorimel
