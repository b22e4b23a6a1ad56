// Giving a freshly parsed form set its values.
#pragma once

#include "LorimelDxe/FormSet/Records.h"

namespace Lorimel {

struct BROWSER_SELECTION;

// Fills each storage from the earlier parse of the form set, pending edits included, else from its driver or variable,
// else with defaults, which do not count as pending. Fails only when the pool runs out.
EFI_STATUS FormSetSettingsInit(FORMSET_RECORD& FormSet);

// Takes over both copies of each storage, and the pending state of each form, from a newer parse of the same form set.
// Storages and forms that the newer parse lacks keep their own. When the pool runs out, some named values may not
// have been taken over, and the pending state is not.
EFI_STATUS FormSetTakeOver(FORMSET_RECORD& FormSet, const FORMSET_RECORD& Newer);

// Read every question from the edit copies. With a selection, the driver may then replace the value of each question
// that wants callbacks.
EFI_STATUS FormValuesLoad(BROWSER_SELECTION* Selection, FORMSET_RECORD& FormSet, FORM_RECORD& Form);
EFI_STATUS FormSetValuesLoad(BROWSER_SELECTION* Selection, FORMSET_RECORD& FormSet);

}  // namespace Lorimel
