// The loop that shows one form after another, and the driver callbacks that go with it.
#pragma once

#include "LorimelDxe/Browser/Selection.h"

namespace Lorimel {

// Gives the selection's freshly parsed form set its values, retains it, and shows it until NextAction says to leave it
// or to reload it. Not-found when the target form does not exist or is suppressed.
EFI_STATUS RunFormBrowserLoop(BROWSER_SELECTION& Selection);

// Calls the driver for one question of the shown form, or for all of them when Statement is null.
EFI_STATUS RunQuestionCallbacks(BROWSER_SELECTION& Selection, const STATEMENT_RECORD* Statement,
                                EFI_BROWSER_ACTION Action, bool SkipSaveOrDiscard);

}  // namespace Lorimel
