// Finding the defaults of questions and putting them in place.
#pragma once

#include "LorimelDxe/FormSet/Records.h"

#include <Protocol/FormBrowserControl.h>

#include <optional>

namespace Lorimel {

// Which questions get their defaults.
enum DEFAULT_TARGET : UINT32 { DEFAULT_TARGET_UNSTORED, DEFAULT_TARGET_STORAGE, DEFAULT_TARGET_ALL };

// Writes defaults into the edit copies and marks their forms pending; a question without an edit copy only takes the
// value itself. System scope loads and retains the first form set of every package list. RetrieveFirst lets a driver
// answer with a current value instead. When the pool runs out it stops with out-of-resources, and the questions that
// it has reached keep their defaults.
EFI_STATUS DefaultsApply(FORMSET_RECORD* FormSet, FORM_RECORD* Form, EFI_DEFAULT_ID DefaultId, SETTING_SCOPE Scope,
                         DEFAULT_TARGET Target = DEFAULT_TARGET_ALL, const STORAGE_RECORD* Storage = nullptr,
                         bool RetrieveFirst = false);

// Gives the question the default of the first source that has one: the driver's callback, its alternative
// configuration, the form's default records, the flags of options and check boxes, a repair of an impossible value.
EFI_STATUS QuestionDefaultGet(FORMSET_RECORD& FormSet, FORM_RECORD& Form, STATEMENT_RECORD& Question,
                              EFI_DEFAULT_ID DefaultId);

// The callback action that asks a driver for its defaults of that store, where there is one.
std::optional<EFI_BROWSER_ACTION> DefaultIdToAction(EFI_DEFAULT_ID DefaultId);

}  // namespace Lorimel
