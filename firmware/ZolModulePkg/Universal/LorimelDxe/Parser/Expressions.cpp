// Parsing expressions and the opcodes that own them.
//
// An expression is a single opcode, or runs to the END of the scope that its first opcode opens. A MAP holds further
// expressions in its own scope.
#include "LorimelDxe/Expression/Evaluate.h"
#include "LorimelDxe/FormSet/Strings.h"
#include "LorimelDxe/Parser/ParseState.h"

namespace Lorimel {
namespace {

constexpr UINT16 IFR_VERSION = 0x0231;

// The owners of expressions

// Null when the pool has run out.
EXPRESSION_RECORD* NewExpressionRecord(PARSE_STATE& State, RecordList<EXPRESSION_RECORD>& Owner, EXPR_KIND Kind = {}) {
  EXPRESSION_RECORD* Expression = Owner.AppendNew();
  if (Expression != nullptr) {
    Expression->ExprKind = Kind;
  }
  State.CurrentExpression = Expression;
  return Expression;
}

CONDITION_LEVEL SuppressLevel(const PARSE_STATE& State) {
  if (State.InOptionScope) {
    return ConditionLevelOption;
  }
  return State.InFormScope ? ConditionLevelStatement : ConditionLevelForm;
}

EFI_STATUS BeginSuppressIf(PARSE_STATE& State) {
  auto& Owner = State.CurrentForm != nullptr ? State.CurrentForm->Expressions : State.FormSet.FormSetConditions;
  EXPRESSION_RECORD* Condition = NewExpressionRecord(State, Owner, EXPR_KIND_SUPPRESS_IF);
  return Condition != nullptr ? PushCondition(State.FormSet, *Condition, SuppressLevel(State)) : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS BeginStatementCondition(PARSE_STATE& State, EXPR_KIND Kind) {
  if (State.CurrentForm == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  EXPRESSION_RECORD* Condition = NewExpressionRecord(State, State.CurrentForm->Expressions, Kind);
  return Condition != nullptr ? PushCondition(State.FormSet, *Condition, ConditionLevelStatement)
                              : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS BeginDisableIf(PARSE_STATE& State) {
  if (State.CurrentForm != nullptr) {
    return BeginStatementCondition(State, EXPR_KIND_DISABLE_IF);
  }
  return NewExpressionRecord(State, State.DisableConditions, EXPR_KIND_DISABLE_IF) != nullptr ? EFI_SUCCESS
                                                                                              : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS BeginCheck(PARSE_STATE& State, EXPR_KIND Kind, EFI_STRING_ID ErrorText) {
  STATEMENT_RECORD* Question = State.CurrentStatement;
  if (Question == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  auto& Owner = Kind == EXPR_KIND_NO_SUBMIT_IF ? Question->NoSubmitChecks : Question->InconsistentChecks;
  EXPRESSION_RECORD* Check = NewExpressionRecord(State, Owner, Kind);
  if (Check == nullptr) {
    return EFI_OUT_OF_RESOURCES;
  }
  Check->ErrorText = ErrorText;
  return EFI_SUCCESS;
}

EFI_STATUS BeginRule(PARSE_STATE& State, UINT8 RuleId) {
  if (State.CurrentForm == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  EXPRESSION_RECORD* Rule = NewExpressionRecord(State, State.CurrentForm->Expressions, EXPR_KIND_RULE);
  if (Rule == nullptr) {
    return EFI_OUT_OF_RESOURCES;
  }
  Rule->RuleId = RuleId;
  return EFI_SUCCESS;
}

EFI_STATUS BeginQuestionExpression(PARSE_STATE& State, EXPR_KIND Kind) {
  STATEMENT_RECORD* Question = State.CurrentStatement;
  if (State.CurrentForm == nullptr || Question == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  EXPRESSION_RECORD* Expression = NewExpressionRecord(State, State.CurrentForm->Expressions, Kind);
  if (Expression == nullptr) {
    return EFI_OUT_OF_RESOURCES;
  }
  if (Kind == EXPR_KIND_READ) {
    Question->ReadExpr = Expression;
  } else if (Kind == EXPR_KIND_WRITE) {
    Question->WriteExpr = Expression;
  } else if (State.InDefaultScope) {
    State.CurrentDefault->ValueExpr = Expression;
  } else {
    Question->ValueExpr = Expression;
  }
  return EFI_SUCCESS;
}

EFI_STATUS FinishExpression(PARSE_STATE& State) {
  EXPRESSION_RECORD* Expression = std::exchange(State.CurrentExpression, nullptr);
  if (Expression == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if (Expression->ExprKind != EXPR_KIND_DISABLE_IF || State.CurrentForm != nullptr) {
    return EFI_SUCCESS;
  }
  RETURN_IF_ERROR(EvaluateIfrExpression(State.FormSet, nullptr, *Expression));
  State.SkipDisabled = Expression->Result.IsTrue();
  return Expression->Result.IsBoolean() ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
}

// The opcodes of expressions

// Gives the opcode the constant that it stands for, if any.
void ReadConstant(BROWSER_VALUE& Value, OpReader& Reader) {
  const auto Carried = [&Reader](UINT8 Type) { return TypedValue(Type, Reader.ReadNumber(IfrValueWidth(Type))); };
  switch (Reader.OpCode()) {
    case EFI_IFR_UINT8_OP: Value = Carried(EFI_IFR_TYPE_NUM_SIZE_8); break;
    case EFI_IFR_UINT16_OP: Value = Carried(EFI_IFR_TYPE_NUM_SIZE_16); break;
    case EFI_IFR_UINT32_OP: Value = Carried(EFI_IFR_TYPE_NUM_SIZE_32); break;
    case EFI_IFR_UINT64_OP: Value = Carried(EFI_IFR_TYPE_NUM_SIZE_64); break;
    case EFI_IFR_STRING_REF1_OP: Value = Carried(EFI_IFR_TYPE_STRING); break;
    case EFI_IFR_TRUE_OP: Value = BooleanValue(true); break;
    case EFI_IFR_FALSE_OP: Value = BooleanValue(false); break;
    case EFI_IFR_ZERO_OP: Value = TypedValue(EFI_IFR_TYPE_NUM_SIZE_8, 0); break;
    case EFI_IFR_ONE_OP: Value = TypedValue(EFI_IFR_TYPE_NUM_SIZE_8, 1); break;
    case EFI_IFR_ONES_OP: Value = IntegerValue(MAX_UINT64); break;
    case EFI_IFR_UNDEFINED_OP: Value = TypedValue(EFI_IFR_TYPE_UNDEFINED); break;
    case EFI_IFR_VERSION_OP: Value = TypedValue(EFI_IFR_TYPE_NUM_SIZE_16, IFR_VERSION); break;
    default: break;
  }
}

EFI_STATUS ReadValueList(EXPRESSION_OP_RECORD& Op, OpReader& Reader) {
  const auto Fields = Reader.Fixed<EFI_IFR_EQ_ID_VAL_LIST>();
  const Bytes Values = Reader.Bytes(Fields.ListLength * sizeof(UINT16));
  Op.QuestionId = Fields.QuestionId;
  Op.ValueList = PoolBuffer{Values.size()};
  if (!Op.ValueList) {
    return EFI_OUT_OF_RESOURCES;
  }
  CopyMem(Op.ValueList.Data(), Values.data(), Values.size());
  return EFI_SUCCESS;
}

EFI_STATUS ReadStorageAccess(const FORMSET_RECORD& FormSet, EXPRESSION_OP_RECORD& Op, OpReader& Reader) {
  const auto VarStoreId = Reader.Read<EFI_VARSTORE_ID>();
  Op.VarStoreInfo = Reader.Read<UINT16>();
  Op.VarStoreType = Reader.Read<UINT8>();
  Op.VarWidth = static_cast<UINT8>(IfrValueWidth(Op.VarStoreType));
  Op.TargetStorage = VarStoreId != 0 ? FindStorageById(FormSet, VarStoreId) : nullptr;
  if (Op.VarWidth == 0 || (VarStoreId != 0 && Op.TargetStorage == nullptr)) {
    return EFI_INVALID_PARAMETER;
  }
  if (Op.TargetStorage == nullptr || Op.TargetStorage->HoldsBuffer()) {
    return EFI_SUCCESS;
  }
  const EFI_STATUS Status = BrowserStringRead(Op.VarStoreInfo, FormSet.PackageListHandle, Op.VarNameText);
  return Status == EFI_NOT_FOUND ? EFI_INVALID_PARAMETER : Status;
}

EFI_STATUS ReadOpFields(const PARSE_STATE& State, EXPRESSION_OP_RECORD& Op, OpReader& Reader) {
  switch (Op.Operand) {
    case EFI_IFR_EQ_ID_VAL_OP:
      Op.QuestionId = Reader.Read<EFI_QUESTION_ID>();
      Op.Value = TypedValue(EFI_IFR_TYPE_NUM_SIZE_16, Reader.Read<UINT16>());
      break;
    case EFI_IFR_EQ_ID_ID_OP:
      Op.QuestionId = Reader.Read<EFI_QUESTION_ID>();
      Op.QuestionId2 = Reader.Read<EFI_QUESTION_ID>();
      break;
    case EFI_IFR_QUESTION_REF3_OP:
      Op.DevicePathText = Reader.ReadOptional<EFI_STRING_ID>();
      Op.RefGuid = Reader.ReadOptional<EFI_GUID>();
      break;
    case EFI_IFR_THIS_OP:
      if (State.CurrentStatement == nullptr) {
        return EFI_INVALID_PARAMETER;
      }
      Op.QuestionId = State.CurrentStatement->QuestionId;
      break;
    case EFI_IFR_QUESTION_REF1_OP: Op.QuestionId = Reader.Read<EFI_QUESTION_ID>(); break;
    case EFI_IFR_TO_STRING_OP:
    case EFI_IFR_FIND_OP: Op.Format = Reader.Read<UINT8>(); break;
    case EFI_IFR_RULE_REF_OP: Op.RuleId = Reader.Read<UINT8>(); break;
    case EFI_IFR_SPAN_OP: Op.SpanFlags = Reader.Read<UINT8>(); break;
    case EFI_IFR_SECURITY_OP: Op.RefGuid = Reader.Read<EFI_GUID>(); break;
    case EFI_IFR_EQ_ID_VAL_LIST_OP: return ReadValueList(Op, Reader);
    case EFI_IFR_GET_OP:
    case EFI_IFR_SET_OP: return ReadStorageAccess(State.FormSet, Op, Reader);
    default: ReadConstant(Op.Value, Reader); break;
  }
  return EFI_SUCCESS;
}

EFI_STATUS BeginMap(PARSE_STATE& State, EXPRESSION_OP_RECORD& Map) {
  if (State.MapScopeDepth == MAX_UINT8) {
    return EFI_INVALID_PARAMETER;
  }
  ++State.MapScopeDepth;
  RETURN_IF_ERROR(SaveMapList(std::exchange(State.MapExpressionList, &Map.MapExpressionList)));
  return SaveOpenExpression(std::exchange(State.CurrentExpression, nullptr));
}

// The expression that holds the MAP goes on.
EFI_STATUS EndMap(PARSE_STATE& State) {
  if (State.MapScopeDepth == 0) {
    return EFI_INVALID_PARAMETER;
  }
  --State.MapScopeDepth;
  RETURN_IF_ERROR(RestoreMapList(State.MapExpressionList));
  return RestoreOpenExpression(State.CurrentExpression);
}

}  // namespace

bool OpcodeBelongsToExpression(UINT8 Operand) {
  const auto Within = [Operand](UINT8 First, UINT8 Last) { return Operand >= First && Operand <= Last; };
  return Within(EFI_IFR_EQ_ID_VAL_OP, EFI_IFR_NOT_OP) || Within(EFI_IFR_TO_LOWER_OP, EFI_IFR_MAP_OP) ||
         Within(EFI_IFR_MATCH_OP, EFI_IFR_SET_OP) || Within(EFI_IFR_EQUAL_OP, EFI_IFR_SPAN_OP) ||
         Operand == EFI_IFR_VERSION_OP || Operand == EFI_IFR_CATENATE_OP || Operand == EFI_IFR_SECURITY_OP;
}

EFI_STATUS ParseExpressionOwner(PARSE_STATE& State, OpReader& Reader) {
  const auto FirstOp = ReadAt<EFI_IFR_OP_HEADER>(State.Following);
  if (!FirstOp) {
    return EFI_INVALID_PARAMETER;
  }
  State.SingleOpPending = !FirstOp->Scope();

  switch (Reader.OpCode()) {
    case EFI_IFR_NO_SUBMIT_IF_OP: return BeginCheck(State, EXPR_KIND_NO_SUBMIT_IF, Reader.Read<EFI_STRING_ID>());
    case EFI_IFR_INCONSISTENT_IF_OP: return BeginCheck(State, EXPR_KIND_INCONSISTENT_IF, Reader.Read<EFI_STRING_ID>());
    case EFI_IFR_SUPPRESS_IF_OP: return BeginSuppressIf(State);
    case EFI_IFR_GRAY_OUT_IF_OP: return BeginStatementCondition(State, EXPR_KIND_GRAY_OUT_IF);
    case EFI_IFR_DISABLE_IF_OP: return BeginDisableIf(State);
    case EFI_IFR_RULE_OP: return BeginRule(State, Reader.Read<UINT8>());
    case EFI_IFR_READ_OP: return BeginQuestionExpression(State, EXPR_KIND_READ);
    case EFI_IFR_WRITE_OP: return BeginQuestionExpression(State, EXPR_KIND_WRITE);
    default: return BeginQuestionExpression(State, EXPR_KIND_VALUE);
  }
}

EFI_STATUS ParseExpressionOp(PARSE_STATE& State, OpReader& Reader) {
  if (State.CurrentExpression == nullptr && State.MapExpressionList != nullptr) {
    if (NewExpressionRecord(State, *State.MapExpressionList) == nullptr) {
      return EFI_OUT_OF_RESOURCES;
    }
    State.SingleOpPending = !Reader.OpensScope();
  }
  if (State.CurrentExpression == nullptr) {
    return EFI_INVALID_PARAMETER;
  }

  EXPRESSION_OP_RECORD* Slot = &State.FormSet.ExprOpArray.Elements<EXPRESSION_OP_RECORD>()[State.NextExprOpSlot++];
  EXPRESSION_OP_RECORD& Op = State.CurrentExpression->OpList.Append(*std::construct_at(Slot));
  Op.Operand = Reader.OpCode();
  RETURN_IF_ERROR(ReadOpFields(State, Op, Reader));

  if (Op.Operand == EFI_IFR_MAP_OP) {
    return BeginMap(State, Op);
  }
  return std::exchange(State.SingleOpPending, false) ? FinishExpression(State) : EFI_SUCCESS;
}

EFI_STATUS EndExpressionScope(PARSE_STATE& State, UINT8 Opener) {
  return Opener == EFI_IFR_MAP_OP ? EndMap(State) : FinishExpression(State);
}

void EndConditionScope(PARSE_STATE& State, UINT8 Opener) {
  if (Opener == EFI_IFR_SUPPRESS_IF_OP) {
    PopCondition(SuppressLevel(State));
  } else if (Opener == EFI_IFR_GRAY_OUT_IF_OP || State.CurrentForm != nullptr) {
    PopCondition(ConditionLevelStatement);
  }
}

}  // namespace Lorimel
