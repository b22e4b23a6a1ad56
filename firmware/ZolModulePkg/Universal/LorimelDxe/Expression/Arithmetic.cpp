// The operators of logic, arithmetic and comparison.
#include "LorimelDxe/Expression/Operators.h"

namespace Lorimel {
namespace {

constexpr UINT64 BITS_IN_VALUE = 64;

// There is no result for a divisor of 0, nor for a shift by the whole width or more.
std::optional<UINT64> Calculate(UINT64 Left, UINT8 Operand, UINT64 Right) {
  constexpr std::optional<UINT64> NONE;
  switch (Operand) {
    case EFI_IFR_BITWISE_AND_OP: return Left & Right;
    case EFI_IFR_BITWISE_OR_OP: return Left | Right;
    case EFI_IFR_SHIFT_LEFT_OP: return Right < BITS_IN_VALUE ? Left << Right : NONE;
    case EFI_IFR_SHIFT_RIGHT_OP: return Right < BITS_IN_VALUE ? Left >> Right : NONE;
    case EFI_IFR_ADD_OP: return Left + Right;
    case EFI_IFR_SUBTRACT_OP: return Left - Right;
    case EFI_IFR_MULTIPLY_OP: return Left * Right;
    case EFI_IFR_DIVIDE_OP: return Right != 0 ? Left / Right : NONE;
    case EFI_IFR_MODULO_OP: return Right != 0 ? Left % Right : NONE;
    default: return NONE;
  }
}

bool RelationHolds(UINT8 Relation, INTN Order) {
  switch (Relation) {
    case EFI_IFR_NOT_EQUAL_OP: return Order != 0;
    case EFI_IFR_GREATER_THAN_OP: return Order > 0;
    case EFI_IFR_GREATER_EQUAL_OP: return Order >= 0;
    case EFI_IFR_LESS_THAN_OP: return Order < 0;
    case EFI_IFR_LESS_EQUAL_OP: return Order <= 0;
    default: return Order == 0;
  }
}

bool IsDateOrTime(const BROWSER_VALUE& Value) {
  return Value.Type == EFI_IFR_TYPE_DATE || Value.Type == EFI_IFR_TYPE_TIME;
}

}  // namespace

EFI_STATUS OpNot(OwnedValue& Result) {
  OwnedValue Operand;
  RETURN_IF_ERROR(EvalPop(Operand));
  return Operand.IsBoolean() ? Yield(Result, BooleanValue(!Operand.IsTrue())) : RESULT_UNDEFINED;
}

EFI_STATUS OpLogic(UINT8 Operand, OwnedValue& Result) {
  OwnedValue Left;
  OwnedValue Right;
  RETURN_IF_ERROR(EvalPop(Left, Right));
  if (!Left.IsBoolean() || !Right.IsBoolean()) {
    return RESULT_UNDEFINED;
  }
  const bool Truth = Operand == EFI_IFR_AND_OP ? Left.IsTrue() && Right.IsTrue() : Left.IsTrue() || Right.IsTrue();
  return Yield(Result, BooleanValue(Truth));
}

EFI_STATUS OpConditional(OwnedValue& Result) {
  OwnedValue Condition;
  OwnedValue IfFalse;
  OwnedValue IfTrue;
  RETURN_IF_ERROR(EvalPop(Condition, IfFalse, IfTrue));
  return Condition.IsBoolean() ? Yield(Result, Condition.IsTrue() ? IfTrue : IfFalse) : RESULT_UNDEFINED;
}

EFI_STATUS OpBitwiseNot(OwnedValue& Result) {
  OwnedValue Operand;
  RETURN_IF_ERROR(EvalPop(Operand));
  return Operand.IsScalar() ? Yield(Result, IntegerValue(~Operand.Number())) : RESULT_UNDEFINED;
}

EFI_STATUS OpArithmetic(UINT8 Operand, OwnedValue& Result) {
  OwnedValue Left;
  OwnedValue Right;
  RETURN_IF_ERROR(EvalPop(Left, Right));
  if (!Left.IsScalar() || !Right.IsScalar()) {
    return RESULT_UNDEFINED;
  }
  const std::optional<UINT64> Number = Calculate(Left.Number(), Operand, Right.Number());
  return Number ? Yield(Result, IntegerValue(*Number)) : EFI_INVALID_PARAMETER;
}

EFI_STATUS OpCompare(const FORMSET_RECORD& FormSet, UINT8 Operand, OwnedValue& Result) {
  OwnedValue Left;
  OwnedValue Right;
  RETURN_IF_ERROR(EvalPop(Left, Right));
  if (IsDateOrTime(Left) || IsDateOrTime(Right)) {
    return RESULT_UNDEFINED;
  }
  return YieldRelation(Left, Operand, Right, FormSet.PackageListHandle, Result);
}

EFI_STATUS YieldRelation(const BROWSER_VALUE& Left, UINT8 Relation, const BROWSER_VALUE& Right,
                         EFI_HII_HANDLE HiiHandle, OwnedValue& Result) {
  INTN Order = 0;
  const EFI_STATUS Status = CompareValues(Left, Right, Order, HiiHandle);
  if (Status == EFI_UNSUPPORTED) {
    return RESULT_UNDEFINED;
  }
  RETURN_IF_ERROR(Status);
  return Yield(Result, BooleanValue(RelationHolds(Relation, Order)));
}

}  // namespace Lorimel
