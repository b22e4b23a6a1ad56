// Giving a freshly parsed form set its values.
#pragma once

#include "LorimelDxe/FormSet/Records.h"

namespace Lorimel {

struct BROWSER_SELECTION;

// Fills each storage from the earlier parse of the form set, pending edits included, else from its driver or variable,
// else with defaults, which do not count as pending. Fails only when the pool runs out.
EFI_STATUS FormSetSettingsInit(FORMSET_RECORD& FormSet);

// Read every question from the edit copies. With a selection, the driver may then replace the value of each question
// that wants callbacks.
EFI_STATUS FormValuesLoad(BROWSER_SELECTION* Selection, FORMSET_RECORD& FormSet, FORM_RECORD& Form);
EFI_STATUS FormSetValuesLoad(BROWSER_SELECTION* Selection, FORMSET_RECORD& FormSet);

}  // namespace Lorimel
