// Ending pending changes, one way or the other, and the checks that guard them.
#pragma once

#include "LorimelDxe/FormSet/Records.h"

#include <Protocol/FormBrowserControl.h>

namespace Lorimel {

enum class CheckKind : UINT8 { Inconsistent, NoSubmit };

// Not-ready when one of the question's checks holds, after the user has seen its error text.
EFI_STATUS QuestionChecksRun(FORMSET_RECORD& FormSet, FORM_RECORD& Form, STATEMENT_RECORD& Question, CheckKind Kind);

// The no-submit checks of one form, or of all when Form is null.
EFI_STATUS NoSubmitChecksRun(FORMSET_RECORD& FormSet, const FORM_RECORD* Form);

// Reads a pending form's questions back from the saved copies, and tells the driver of each that changes by it.
void DiscardNotifyDriver(FORMSET_RECORD& FormSet, FORM_RECORD& Form);

// Form is needed at form scope, FormSet at all but system scope. System scope also releases every retained form set
// that is not being shown, except one that could not be submitted: that stays pending, and the first such error is
// returned.
EFI_STATUS ChangesDiscard(FORMSET_RECORD* FormSet, FORM_RECORD* Form, SETTING_SCOPE Scope);
EFI_STATUS ChangesSubmit(FORMSET_RECORD* FormSet, FORM_RECORD* Form, SETTING_SCOPE Scope);

}  // namespace Lorimel
