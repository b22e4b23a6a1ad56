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

// A walk over the statements of a form asks for the conditions of each in turn. Those that enclose many statements are
// evaluated for the first that they enclose, and again only once the walk has changed something that they may read: a
// value of a question, or an edit copy. What changes outside the browser meanwhile, a variable or the clock, is seen at
// the next walk. Walks nest, and only the outermost starts afresh.
class ConditionWalk {
 public:
  ConditionWalk();
  ConditionWalk(const ConditionWalk&) = delete;
  ConditionWalk& operator=(const ConditionWalk&) = delete;
  ~ConditionWalk();

  // Evaluates those of the conditions that have not been evaluated since the last change.
  CONDITION_RESULT Result(const ConditionListPtr& ExpList, FORMSET_RECORD& FormSet, FORM_RECORD* Form) const;

 private:
  static inline UINTN Depth = 0;
};

// Says that something that conditions may read has changed, so that every walk evaluates them again.
void ConditionInputsChanged();

// Whether the value of a question may differ from Before. One that has bytes of its own counts as changed.
bool QuestionValueDiffers(const STATEMENT_RECORD& Question, const BROWSER_VALUE& Before);

// What the conditions gave when they were last evaluated.
CONDITION_RESULT LastConditionResult(const ConditionListPtr& ExpList);

// Looks in Form first, which may be null. A question of another form that has a variable of its own is read again.
STATEMENT_RECORD* FindQuestionInFormSet(FORMSET_RECORD& FormSet, const FORM_RECORD* Form, EFI_QUESTION_ID QuestionId);

}  // namespace Lorimel
