// Moving the value of one question between the question and the places where it is kept.
#pragma once

#include "LorimelDxe/Values/Storage.h"

namespace Lorimel {

// A value or read expression, the clock and a variable of the question's own take precedence over Source. What is read
// from the driver also goes into the edit copy.
EFI_STATUS QuestionValueRead(FORMSET_RECORD& FormSet, FORM_RECORD& Form, STATEMENT_RECORD& Question,
                             VALUE_SOURCE Source);

// The clock and a variable of the question's own are written at once, whatever Target is. What the driver has accepted
// also goes into both copies.
EFI_STATUS QuestionValueWrite(FORMSET_RECORD& FormSet, FORM_RECORD& Form, STATEMENT_RECORD& Question,
                              VALUE_SOURCE Target);

// Reads the value that the driver lists for a default store among its alternative configurations.
EFI_STATUS AltConfigDefaultGet(const FORMSET_RECORD& FormSet, STATEMENT_RECORD& Question, EFI_DEFAULT_ID DefaultId);

// Makes a result or a default the question's value. A text or a list keeps its own string id and buffer, takes only
// the characters or bytes, and ignores a value of any other kind. Only a list can take a buffer. Out-of-resources, and
// the value as it was, when the pool has no room for a string's text.
EFI_STATUS QuestionValueAssign(const FORMSET_RECORD& FormSet, STATEMENT_RECORD& Question, const BROWSER_VALUE& Value);

// Copies the text of a string or password into the HII string by which expressions and the driver know it.
void QuestionTextPublish(const FORMSET_RECORD& FormSet, const STATEMENT_RECORD& Question);

// Calls the driver with the question's value, which the driver may change. Unsupported when there is no driver.
EFI_STATUS QuestionCallback(const FORMSET_RECORD& FormSet, STATEMENT_RECORD& Question, EFI_BROWSER_ACTION Action,
                            EFI_BROWSER_ACTION_REQUEST* ActionRequest = nullptr);

// Asks the driver for the current value. Unsupported for a question that wants no callbacks.
EFI_STATUS SendRetrieveCallback(const FORMSET_RECORD& FormSet, STATEMENT_RECORD& Question);

}  // namespace Lorimel
