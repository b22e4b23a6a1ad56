// The operators that the evaluator hands to workers of their own.
//
// A worker pops its operands and sets Result, which starts undefined. An operand of the wrong type leaves it so.
#pragma once

#include "LorimelDxe/Expression/Stacks.h"

#include <optional>

namespace Lorimel {

// What a worker returns when it leaves Result undefined, which is no failure.
inline constexpr EFI_STATUS RESULT_UNDEFINED = EFI_SUCCESS;

// What a worker returns when it has a value: `return Yield(Result, BooleanValue(true));`
inline EFI_STATUS Yield(OwnedValue& Result, const BROWSER_VALUE& Value) {
  return Result.Assign(Value);
}

// The same for a text, which becomes a new string of the form set's package list.
EFI_STATUS YieldText(const FORMSET_RECORD& FormSet, OwnedValue& Result, const CHAR16* Text);

// The text of a string value; null when the pool has run out.
PoolString TextOf(const FORMSET_RECORD& FormSet, const BROWSER_VALUE& String);

// Pops the id of a question or string; there is none when the operand is no integer of 16 bits.
EFI_STATUS EvalPopId(std::optional<UINT16>& Id);

// Arithmetic.cpp. Operand is the opcode.
EFI_STATUS OpNot(OwnedValue& Result);
EFI_STATUS OpLogic(UINT8 Operand, OwnedValue& Result);
EFI_STATUS OpConditional(OwnedValue& Result);
EFI_STATUS OpBitwiseNot(OwnedValue& Result);
EFI_STATUS OpArithmetic(UINT8 Operand, OwnedValue& Result);
EFI_STATUS OpCompare(const FORMSET_RECORD& FormSet, UINT8 Operand, OwnedValue& Result);

// Whether two values stand in the relation that a comparing opcode names; undefined when they have no common order.
EFI_STATUS YieldRelation(const BROWSER_VALUE& Left, UINT8 Relation, const BROWSER_VALUE& Right,
                         EFI_HII_HANDLE HiiHandle, OwnedValue& Result);

// Conversions.cpp
void UpcaseLatinLetters(CHAR16* String);
EFI_STATUS OpToBoolean(const FORMSET_RECORD& FormSet, OwnedValue& Result);
EFI_STATUS OpToUint(const FORMSET_RECORD& FormSet, OwnedValue& Result);
EFI_STATUS OpToString(const FORMSET_RECORD& FormSet, UINT8 Format, OwnedValue& Result);

// Texts.cpp
EFI_STATUS OpStringRef(OwnedValue& Result);
EFI_STATUS OpChangeCase(const FORMSET_RECORD& FormSet, UINT8 Operand, OwnedValue& Result);
EFI_STATUS OpLength(const FORMSET_RECORD& FormSet, OwnedValue& Result);
EFI_STATUS OpCatenate(const FORMSET_RECORD& FormSet, OwnedValue& Result);
EFI_STATUS OpMatch(const FORMSET_RECORD& FormSet, OwnedValue& Result);
EFI_STATUS OpFind(const FORMSET_RECORD& FormSet, UINT8 Format, OwnedValue& Result);
EFI_STATUS OpMid(const FORMSET_RECORD& FormSet, OwnedValue& Result);
EFI_STATUS OpToken(const FORMSET_RECORD& FormSet, OwnedValue& Result);
EFI_STATUS OpSpan(const FORMSET_RECORD& FormSet, UINT8 Flags, OwnedValue& Result);

// Questions.cpp: the opcodes that carry the id of a question, and the two that pop one.
EFI_STATUS OpOnQuestion(FORMSET_RECORD& FormSet, const FORM_RECORD* Form, const EXPRESSION_OP_RECORD& Op,
                        OwnedValue& Result);
EFI_STATUS OpQuestionRef(FORMSET_RECORD& FormSet, const FORM_RECORD* Form, const EXPRESSION_OP_RECORD& Op,
                         OwnedValue& Result);

// StorageAccess.cpp
EFI_STATUS OpGet(const EXPRESSION_OP_RECORD& Op, OwnedValue& Result);
EFI_STATUS OpSet(const EXPRESSION_OP_RECORD& Op, OwnedValue& Result);

// SetupAccess.cpp. Without a user manager everyone has every permission.
bool UserHasSetupAccess(const EFI_GUID& Permission);

}  // namespace Lorimel
