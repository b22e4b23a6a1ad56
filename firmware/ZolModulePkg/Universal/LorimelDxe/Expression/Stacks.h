// The stacks of the parser and of the evaluator. Their storage is kept for the life of the driver.
//
// A push fails only when the pool runs out; a pop from an empty stack gives access-denied and writes nothing.
#pragma once

#include "LorimelDxe/FormSet/Records.h"

#include <optional>

namespace Lorimel {

// The opcodes whose scopes are open.
void ResetOpcodeScopes();
EFI_STATUS OpenOpcodeScope(UINT8 Operand);
EFI_STATUS CloseOpcodeScope(UINT8& Operand);
std::optional<UINT8> InnermostOpcodeScope();

// What each open MAP has interrupted: the expression that it stands in, and the pairs of the MAP around that.
void ResetMapListStack();
EFI_STATUS SaveOpenExpression(EXPRESSION_RECORD* Expression);
EFI_STATUS RestoreOpenExpression(EXPRESSION_RECORD*& Expression);
EFI_STATUS SaveMapList(RecordList<EXPRESSION_RECORD>* List);
EFI_STATUS RestoreMapList(RecordList<EXPRESSION_RECORD>*& List);

// The conditions in force, apart for what they govern.
enum CONDITION_LEVEL : UINT8 { ConditionLevelForm = 1, ConditionLevelStatement, ConditionLevelOption };

// Empties the condition stacks and that of the open expressions.
void ResetExpressionBuildStacks();
// Opens the scope of a condition, with a record of it and those around it that the form set owns.
EFI_STATUS PushCondition(FORMSET_RECORD& FormSet, EXPRESSION_RECORD& Expression, CONDITION_LEVEL Level);
EFI_STATUS PopCondition(CONDITION_LEVEL Level);

// The conditions in force at a level; null when there are none.
ConditionListPtr ConditionsInForce(CONDITION_LEVEL Level);

// The operands of the running evaluations. An entry has its own copy of a buffer's bytes.
EFI_STATUS EvalPush(const BROWSER_VALUE& Value);
EFI_STATUS EvalPop(OwnedValue& Value);

// Pops the operands of one opcode, named in the order in which they were pushed.
EFI_STATUS EvalPop(OwnedValue& First, OwnedValue& Second);
EFI_STATUS EvalPop(OwnedValue& First, OwnedValue& Second, OwnedValue& Third);

// An evaluation cannot pop what an outer one pushed, and what it leaves is dropped with its frame.
[[nodiscard]] UINTN EnterEvalFrame();
void LeaveEvalFrame(UINTN OldFloor);

}  // namespace Lorimel
