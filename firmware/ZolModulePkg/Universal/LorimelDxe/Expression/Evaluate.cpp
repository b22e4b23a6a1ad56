// The evaluator: it runs the opcodes of an expression on the stack, and weighs lists of conditions.
#include "LorimelDxe/Expression/Evaluate.h"

#include "LorimelDxe/Expression/Operators.h"
#include "LorimelDxe/FormSet/Strings.h"

namespace Lorimel {
namespace {

// Rules, maps and the values of questions start further evaluations. A form can make those go round in a ring, or
// double at every level, so both their depth and their number are bounded.
constexpr UINTN MAX_EVALUATION_DEPTH = 32;
constexpr UINTN MAX_NESTED_EVALUATIONS = 0x1'0000;

// Counts one evaluation. Once a bound is passed every evaluation up to the outermost fails, even where the failure of
// an inner one would be ignored.
class Nesting {
 public:
  Nesting() {
    if (Depth++ == 0) {
      Count = 0;
      TooMuch = false;
    }
    TooMuch |= Depth > MAX_EVALUATION_DEPTH || ++Count > MAX_NESTED_EVALUATIONS;
  }
  Nesting(const Nesting&) = delete;
  Nesting& operator=(const Nesting&) = delete;
  ~Nesting() { --Depth; }

  static EFI_STATUS Status() { return TooMuch ? EFI_INVALID_PARAMETER : EFI_SUCCESS; }

 private:
  static inline UINTN Depth = 0;
  static inline UINTN Count = 0;
  static inline bool TooMuch = false;
};

EFI_STATUS YieldResultOf(FORMSET_RECORD& FormSet, FORM_RECORD* Form, EXPRESSION_RECORD& Inner, OwnedValue& Result) {
  RETURN_IF_ERROR(EvaluateIfrExpression(FormSet, Form, Inner));
  return Yield(Result, Inner.Result);
}

EFI_STATUS OpRuleRef(FORMSET_RECORD& FormSet, FORM_RECORD* Form, UINT8 RuleId, OwnedValue& Result) {
  EXPRESSION_RECORD* Rule = Form != nullptr ? FindRuleById(*Form, RuleId) : nullptr;
  return Rule != nullptr ? YieldResultOf(FormSet, Form, *Rule, Result) : RESULT_UNDEFINED;
}

EFI_STATUS OpMap(FORMSET_RECORD& FormSet, FORM_RECORD* Form, const RecordList<EXPRESSION_RECORD>& Pairs,
                 OwnedValue& Result) {
  OwnedValue Sought;
  RETURN_IF_ERROR(EvalPop(Sought));
  for (EXPRESSION_RECORD* Match = Pairs.First(); Match != nullptr;) {
    RETURN_IF_ERROR(EvaluateIfrExpression(FormSet, Form, *Match));
    EXPRESSION_RECORD* Mapped = Pairs.After(*Match);
    if (Mapped == nullptr) {
      return EFI_INVALID_PARAMETER;
    }
    if (ValuesEqual(Sought, Match->Result, FormSet.PackageListHandle)) {
      return YieldResultOf(FormSet, Form, *Mapped, Result);
    }
    Match = Pairs.After(*Mapped);
  }
  return RESULT_UNDEFINED;
}

EFI_STATUS OpDuplicate(OwnedValue& Result) {
  RETURN_IF_ERROR(EvalPop(Result));
  return EvalPush(Result);
}

EFI_STATUS RunOp(FORMSET_RECORD& FormSet, FORM_RECORD* Form, const EXPRESSION_OP_RECORD& Op, OwnedValue& Result) {
  switch (Op.Operand) {
    case EFI_IFR_NOT_OP: return OpNot(Result);
    case EFI_IFR_AND_OP:
    case EFI_IFR_OR_OP: return OpLogic(Op.Operand, Result);
    case EFI_IFR_CONDITIONAL_OP: return OpConditional(Result);
    case EFI_IFR_DUP_OP: return OpDuplicate(Result);
    case EFI_IFR_MAP_OP: return OpMap(FormSet, Form, Op.MapExpressionList, Result);

    case EFI_IFR_EQUAL_OP:
    case EFI_IFR_NOT_EQUAL_OP:
    case EFI_IFR_GREATER_THAN_OP:
    case EFI_IFR_GREATER_EQUAL_OP:
    case EFI_IFR_LESS_THAN_OP:
    case EFI_IFR_LESS_EQUAL_OP: return OpCompare(FormSet, Op.Operand, Result);

    case EFI_IFR_BITWISE_NOT_OP: return OpBitwiseNot(Result);
    case EFI_IFR_BITWISE_AND_OP:
    case EFI_IFR_BITWISE_OR_OP:
    case EFI_IFR_SHIFT_LEFT_OP:
    case EFI_IFR_SHIFT_RIGHT_OP:
    case EFI_IFR_ADD_OP:
    case EFI_IFR_SUBTRACT_OP:
    case EFI_IFR_MULTIPLY_OP:
    case EFI_IFR_DIVIDE_OP:
    case EFI_IFR_MODULO_OP: return OpArithmetic(Op.Operand, Result);

    case EFI_IFR_TO_BOOLEAN_OP: return OpToBoolean(FormSet, Result);
    case EFI_IFR_TO_UINT_OP: return OpToUint(FormSet, Result);
    case EFI_IFR_TO_STRING_OP: return OpToString(FormSet, Op.Format, Result);

    case EFI_IFR_STRING_REF2_OP: return OpStringRef(Result);
    case EFI_IFR_TO_LOWER_OP:
    case EFI_IFR_TO_UPPER_OP: return OpChangeCase(FormSet, Op.Operand, Result);
    case EFI_IFR_LENGTH_OP: return OpLength(FormSet, Result);
    case EFI_IFR_CATENATE_OP: return OpCatenate(FormSet, Result);
    case EFI_IFR_MATCH_OP: return OpMatch(FormSet, Result);
    case EFI_IFR_FIND_OP: return OpFind(FormSet, Op.Format, Result);
    case EFI_IFR_MID_OP: return OpMid(FormSet, Result);
    case EFI_IFR_TOKEN_OP: return OpToken(FormSet, Result);
    case EFI_IFR_SPAN_OP: return OpSpan(FormSet, Op.SpanFlags, Result);

    case EFI_IFR_EQ_ID_VAL_OP:
    case EFI_IFR_EQ_ID_ID_OP:
    case EFI_IFR_EQ_ID_VAL_LIST_OP:
    case EFI_IFR_QUESTION_REF1_OP:
    case EFI_IFR_THIS_OP: return OpOnQuestion(FormSet, Form, Op, Result);
    case EFI_IFR_QUESTION_REF2_OP:
    case EFI_IFR_QUESTION_REF3_OP: return OpQuestionRef(FormSet, Form, Op, Result);
    case EFI_IFR_RULE_REF_OP: return OpRuleRef(FormSet, Form, Op.RuleId, Result);
    case EFI_IFR_SECURITY_OP: return Yield(Result, BooleanValue(UserHasSetupAccess(Op.RefGuid)));
    case EFI_IFR_GET_OP: return OpGet(Op, Result);
    case EFI_IFR_SET_OP: return OpSet(Op, Result);

    // The rest are constants, whose value the parser has worked out.
    default: return Yield(Result, Op.Value);
  }
}

EFI_STATUS RunOps(FORMSET_RECORD& FormSet, FORM_RECORD* Form, const EXPRESSION_RECORD& Expression, OwnedValue& Result) {
  RETURN_IF_ERROR(Nesting::Status());
  for (const EXPRESSION_OP_RECORD& Op : Expression.OpList) {
    OwnedValue Value;
    RETURN_IF_ERROR(RunOp(FormSet, Form, Op, Value));
    RETURN_IF_ERROR(Nesting::Status());
    if (Value.IsUndefined()) {
      return RESULT_UNDEFINED;
    }
    RETURN_IF_ERROR(EvalPush(Value));
  }
  RETURN_IF_ERROR(EvalPop(Result));
  OwnedValue Surplus;
  return EvalPop(Surplus) == EFI_ACCESS_DENIED ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
}

// Changes whenever a condition comes to hold or ceases to, and so whenever what a CONDITION_LIST knows is out of date.
UINTN gConditionStamp = 1;

// Changes whenever something that conditions read may have changed.
UINTN gConditionInputs = 1;

CONDITION_RESULT WeightOf(EXPR_KIND Kind) {
  switch (Kind) {
    case EXPR_KIND_GRAY_OUT_IF: return ConditionGrayOut;
    case EXPR_KIND_SUPPRESS_IF: return ConditionSuppress;
    case EXPR_KIND_DISABLE_IF: return ConditionDisable;
    default: return ConditionNone;
  }
}

}  // namespace

EFI_STATUS YieldText(const FORMSET_RECORD& FormSet, OwnedValue& Result, const CHAR16* Text) {
  const EFI_STRING_ID Id = BrowserStringNew(Text, FormSet.PackageListHandle);
  return Id != 0 ? Yield(Result, StringValue(Id)) : EFI_OUT_OF_RESOURCES;
}

PoolString TextOf(const FORMSET_RECORD& FormSet, const BROWSER_VALUE& String) {
  return BrowserStringGetOrNull(String.Value.string, FormSet.PackageListHandle);
}

EFI_STATUS EvalPopId(std::optional<UINT16>& Id) {
  OwnedValue Operand;
  RETURN_IF_ERROR(EvalPop(Operand));
  if (Operand.IsInteger() && Operand.Number() <= MAX_UINT16) {
    Id = static_cast<UINT16>(Operand.Number());
  }
  return EFI_SUCCESS;
}

EFI_STATUS EvaluateIfrExpression(FORMSET_RECORD& FormSet, FORM_RECORD* Form, EXPRESSION_RECORD& Expression) {
  const Nesting Level;
  const UINTN OldFloor = EnterEvalFrame();
  OwnedValue Result;
  const EFI_STATUS Status = RunOps(FormSet, Form, Expression, Result);
  LeaveEvalFrame(OldFloor);
  const bool Held = Expression.Result.IsTrue();
  Expression.Result.Adopt(EFI_ERROR(Status) ? TypedValue(EFI_IFR_TYPE_OTHER) : Result.Release());
  if (WeightOf(Expression.ExprKind) != ConditionNone && Expression.Result.IsTrue() != Held) {
    ++gConditionStamp;
  }
  return Status;
}

CONDITION_RESULT EvaluateConditionList(const ConditionListPtr& ExpList, FORMSET_RECORD& FormSet, FORM_RECORD* Form) {
  ConditionInputsChanged();
  const ConditionWalk Walk;
  return Walk.Result(ExpList, FormSet, Form);
}

ConditionWalk::ConditionWalk() {
  if (Depth++ == 0) {
    ConditionInputsChanged();
  }
}

ConditionWalk::~ConditionWalk() {
  --Depth;
}

// A scope counts as evaluated only with all the scopes around it, so the walk out ends at the first one that is. An
// evaluation that changes what conditions read leaves them all to be evaluated again.
CONDITION_RESULT ConditionWalk::Result(const ConditionListPtr& ExpList, FORMSET_RECORD& FormSet,
                                       FORM_RECORD* Form) const {
  const UINTN Inputs = gConditionInputs;
  const CONDITION_LIST* Known = ExpList;
  for (; Known != nullptr && Known->EvaluatedAt != Inputs; Known = Known->Enclosing) {
    CheckRecordSignature(Known->Signature, CONDITION_LIST::SIGNATURE);
    if (EFI_ERROR(EvaluateIfrExpression(FormSet, Form, *Known->Condition))) {
      return ConditionNone;
    }
  }
  if (gConditionInputs == Inputs) {
    for (const CONDITION_LIST* Entry = ExpList; Entry != Known; Entry = Entry->Enclosing) {
      Entry->EvaluatedAt = Inputs;
    }
  }
  return LastConditionResult(ExpList);
}

void ConditionInputsChanged() {
  ++gConditionInputs;
}

bool QuestionValueDiffers(const STATEMENT_RECORD& Question, const BROWSER_VALUE& Before) {
  return Question.BufferValue || Question.HiiValue.Type != Before.Type ||
         !BytesEqual(BytesOf(Question.HiiValue.Value), BytesOf(Before.Value));
}

// Walks out to the first enclosing scope whose strongest condition is still known, noting where the outermost holding
// condition of each weight lies, and then again to record the strongest for each scope passed. So the statements of
// a deep nesting, asked in their order, cost a step each.
CONDITION_RESULT LastConditionResult(const ConditionListPtr& ExpList) {
  std::array<UINTN, ConditionDisable + 1> Outermost{};  // one more than the number of scopes passed before it
  const CONDITION_LIST* Known = ExpList;
  for (UINTN Passed = 0; Known != nullptr && Known->Stamp != gConditionStamp; Known = Known->Enclosing, ++Passed) {
    CheckRecordSignature(Known->Signature, CONDITION_LIST::SIGNATURE);
    if (Known->Condition->Result.IsTrue()) {
      Outermost[WeightOf(Known->Condition->ExprKind)] = Passed + 1;
    }
  }
  const UINT8 Beyond = Known != nullptr ? Known->Strongest : ConditionNone;
  UINTN Passed = 0;
  for (const CONDITION_LIST* Entry = ExpList; Entry != Known; Entry = Entry->Enclosing, ++Passed) {
    Entry->Strongest = Beyond;
    for (const CONDITION_RESULT Weight : {ConditionGrayOut, ConditionSuppress, ConditionDisable}) {
      if (Outermost[Weight] > Passed) {
        Entry->Strongest = std::max<UINT8>(Entry->Strongest, Weight);
      }
    }
    Entry->Stamp = gConditionStamp;
  }
  return ExpList != nullptr ? static_cast<CONDITION_RESULT>(ExpList->Strongest) : ConditionNone;
}

}  // namespace Lorimel
