// Evaluating the expressions and conditions of a form set.
#pragma once

#include "LorimelDxe/FormSet/Records.h"

namespace Lorimel {

// A higher value wins.
enum CONDITION_RESULT : UINT8 { ConditionNone, ConditionGrayOut, ConditionSuppress, ConditionDisable };

// Runs an expression and leaves its value in Result, whose type is OTHER after a failure. An undefined value anywhere
// ends the evaluation, with success and an undefined result. Form is null for an expression outside every form.
EFI_STATUS EvaluateIfrExpression(FORMSET_RECORD& FormSet, FORM_RECORD* Form, EXPRESSION_RECORD& Expression);

// Evaluates the conditions now. One that fails makes the whole list count as no condition.
CONDITION_RESULT EvaluateConditionList(const ConditionListPtr& ExpList, FORMSET_RECORD& FormSet, FORM_RECORD* Form);

// What the conditions gave when they were last evaluated.
CONDITION_RESULT LastConditionResult(const ConditionListPtr& ExpList);

// Looks in Form first, which may be null. A question of another form that has a variable of its own is read again.
STATEMENT_RECORD* FindQuestionInFormSet(FORMSET_RECORD& FormSet, const FORM_RECORD* Form, EFI_QUESTION_ID QuestionId);

}  // namespace Lorimel
