// Parsing statements and questions, with their options, defaults and refresh settings.
#include "LorimelDxe/FormSet/Strings.h"
#include "LorimelDxe/Parser/ParseState.h"

namespace Lorimel {
namespace {

STATEMENT_RECORD& NewStatementRecord(PARSE_STATE& State, OpReader& Reader) {
  STATEMENT_RECORD* Slot = &State.FormSet.StatementArray.Elements<STATEMENT_RECORD>()[State.NextStatementSlot++];
  STATEMENT_RECORD* Statement = &State.CurrentForm->Statements.Append(*std::construct_at(Slot));
  Statement->Operand = Reader.OpCode();
  Statement->Prompt = Reader.Read<EFI_STRING_ID>();
  Statement->Help = Reader.Read<EFI_STRING_ID>();
  Statement->UnderSubtitle = State.InSubtitleScope;
  Statement->Expression = ConditionsInForce(ConditionLevelStatement);
  State.CurrentStatement = Statement;
  return *Statement;
}

STATEMENT_RECORD& NewQuestionRecord(PARSE_STATE& State, OpReader& Reader) {
  STATEMENT_RECORD& Question = NewStatementRecord(State, Reader);
  Question.QuestionId = Reader.Read<EFI_QUESTION_ID>();
  Question.VarStoreId = Reader.Read<EFI_VARSTORE_ID>();
  Question.VarStoreInfo = Reader.Read<UINT16>();
  Question.HeaderFlags = Reader.Read<UINT8>();
  return Question;
}

void SetValueType(STATEMENT_RECORD& Question, UINT8 Type) {
  Question.HiiValue.Type = Type;
  Question.StoreWidth = static_cast<UINT16>(IfrValueWidth(Type));
}

void ReadAction(STATEMENT_RECORD& Question, OpReader& Reader) {
  SetValueType(Question, EFI_IFR_TYPE_ACTION);
  if (!Reader.AtEnd()) {
    Question.QuestionConfig = Reader.Read<EFI_STRING_ID>();
  }
}

// The longer the opcode, the more it tells of its target.
void ReadLink(STATEMENT_RECORD& Question, OpReader& Reader) {
  SetValueType(Question, EFI_IFR_TYPE_REF);
  EFI_HII_REF& Target = Question.HiiValue.Value.ref;
  Target.FormId = Reader.ReadOptional<EFI_FORM_ID>();
  Target.QuestionId = Reader.ReadOptional<EFI_QUESTION_ID>();
  if (Reader.Remaining() >= sizeof(EFI_GUID)) {
    Target.FormSetGuid = Reader.Read<EFI_GUID>();
    Target.DevicePath = Reader.ReadOptional<EFI_STRING_ID>();
  }
}

void ReadNumeric(STATEMENT_RECORD& Question, OpReader& Reader) {
  Question.OpcodeFlags = Reader.Read<UINT8>();
  SetValueType(Question, Question.OpcodeFlags & EFI_IFR_NUMERIC_SIZE);
  Question.RangeMin = Reader.ReadNumber(Question.StoreWidth);
  Question.RangeMax = Reader.ReadNumber(Question.StoreWidth);
  Question.RangeStep = Reader.ReadNumber(Question.StoreWidth);
}

// The width comes with the first option.
void ReadOrderedList(STATEMENT_RECORD& Question, OpReader& Reader) {
  SetValueType(Question, EFI_IFR_TYPE_BUFFER);
  Question.MaxContainers = Reader.Read<UINT8>();
  Question.OpcodeFlags = Reader.Read<UINT8>();
}

void ReadCheckBox(STATEMENT_RECORD& Question, OpReader& Reader) {
  SetValueType(Question, EFI_IFR_TYPE_BOOLEAN);
  Question.OpcodeFlags = Reader.Read<UINT8>();
}

void ReadDateOrTime(STATEMENT_RECORD& Question, OpReader& Reader, UINT8 Type) {
  static_assert(EFI_QF_DATE_STORAGE == QF_TIME_STORAGE);
  SetValueType(Question, Type);
  Question.OpcodeFlags = Reader.Read<UINT8>();
  if ((Question.OpcodeFlags & QF_TIME_STORAGE) != QF_TIME_STORAGE_NORMAL) {
    Question.Storage = nullptr;
    Question.StoreWidth = 0;
  }
}

EFI_STATUS ReadText(const FORMSET_RECORD& FormSet, STATEMENT_RECORD& Question, OpReader& Reader) {
  const bool IsPassword = Question.Operand == EFI_IFR_PASSWORD_OP;
  const UINTN LimitWidth = IsPassword ? sizeof(UINT16) : sizeof(UINT8);
  Question.RangeMin = Reader.ReadNumber(LimitWidth);
  Question.RangeMax = Reader.ReadNumber(LimitWidth);
  Question.OpcodeFlags = IsPassword ? 0 : Reader.Read<UINT8>();
  if (Question.RangeMax * sizeof(CHAR16) > MAX_UINT16) {
    return EFI_INVALID_PARAMETER;
  }
  Question.StoreWidth = static_cast<UINT16>(Question.RangeMax * sizeof(CHAR16));
  Question.BufferValue = PoolBuffer{Question.StoreWidth};
  if (!Question.BufferValue) {
    return EFI_OUT_OF_RESOURCES;
  }
  Question.MirrorStringId = BrowserStringNew(u"", FormSet.PackageListHandle);
  Question.HiiValue = StringValue(Question.MirrorStringId);
  return Question.MirrorStringId != 0 ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS ReadQuestionBody(const FORMSET_RECORD& FormSet, STATEMENT_RECORD& Question, OpReader& Reader) {
  switch (Question.Operand) {
    case EFI_IFR_ACTION_OP: ReadAction(Question, Reader); break;
    case EFI_IFR_REF_OP: ReadLink(Question, Reader); break;
    case EFI_IFR_ONE_OF_OP:
    case EFI_IFR_NUMERIC_OP: ReadNumeric(Question, Reader); break;
    case EFI_IFR_ORDERED_LIST_OP: ReadOrderedList(Question, Reader); break;
    case EFI_IFR_CHECKBOX_OP: ReadCheckBox(Question, Reader); break;
    case EFI_IFR_DATE_OP: ReadDateOrTime(Question, Reader, EFI_IFR_TYPE_DATE); break;
    case EFI_IFR_TIME_OP: ReadDateOrTime(Question, Reader, EFI_IFR_TYPE_TIME); break;
    default: return ReadText(FormSet, Question, Reader);
  }
  return EFI_SUCCESS;
}

BROWSER_VALUE InlineValue(UINT8 Type, Bytes Data) {
  BROWSER_VALUE Value{.Type = Type};
  CopyMem(&Value.Value, Data.data(), std::min(Data.size(), sizeof(Value.Value)));
  WidenValueTo64(Value);
  return Value;
}

// An ordered list takes the type of its elements from its first option.
EFI_STATUS SizeOrderedList(STATEMENT_RECORD& List, const BROWSER_VALUE& FirstOption, FORM_RECORD* Form) {
  if (Form == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  List.ElementType = FirstOption.Type;
  List.StoreWidth =
      static_cast<UINT16>(List.MaxContainers * (FirstOption.IsInteger() ? IfrValueWidth(FirstOption.Type) : 1));
  List.BufferValue = PoolBuffer{List.StoreWidth};
  if (!List.BufferValue) {
    return EFI_OUT_OF_RESOURCES;
  }
  List.HiiValue = BytesValue(List.BufferValue.View());
  return AddRequestElement(List, *Form);
}

}  // namespace

EFI_STATUS ParseStatement(PARSE_STATE& State, OpReader& Reader) {
  if (State.CurrentForm == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  STATEMENT_RECORD& Statement = NewStatementRecord(State, Reader);
  if (Statement.Operand == EFI_IFR_SUBTITLE_OP) {
    Statement.OpcodeFlags = Reader.Read<UINT8>();
    State.InSubtitleScope |= Reader.OpensScope();
  } else if (Statement.Operand == EFI_IFR_TEXT_OP) {
    Statement.TextTwo = Reader.Read<EFI_STRING_ID>();
  } else {
    Statement.ResetDefaultId = Reader.Read<EFI_DEFAULT_ID>();
  }
  return EFI_SUCCESS;
}

EFI_STATUS ParseQuestion(PARSE_STATE& State, OpReader& Reader) {
  if (State.CurrentForm == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  STATEMENT_RECORD& Question = NewQuestionRecord(State, Reader);
  RETURN_IF_ERROR(BindQuestionToStore(State, Question));
  RETURN_IF_ERROR(ReadQuestionBody(State.FormSet, Question, Reader));
  if (Question.Operand == EFI_IFR_ONE_OF_OP || Question.HoldsList()) {
    State.InOptionScope |= Reader.OpensScope();
  }
  const bool WidthIsKnown = Question.Operand != EFI_IFR_ACTION_OP && !Question.HoldsList();
  return WidthIsKnown ? AddRequestElement(Question, *State.CurrentForm) : EFI_SUCCESS;
}

EFI_STATUS ParseOption(PARSE_STATE& State, OpReader& Reader) {
  STATEMENT_RECORD* Question = State.CurrentStatement;
  if (Question == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  const auto Fields = Reader.Fixed<EFI_IFR_ONE_OF_OPTION>();
  ONE_OF_OPTION_RECORD* CurrentOption = Question->Options.AppendNew();
  if (CurrentOption == nullptr) {
    return EFI_OUT_OF_RESOURCES;
  }
  CurrentOption->OptionText = Fields.Option;
  CurrentOption->OptionFlags = Fields.Flags;
  CurrentOption->Value = InlineValue(Fields.Type, Reader.Rest());
  CurrentOption->SuppressExpression = ConditionsInForce(ConditionLevelOption);
  State.CurrentOption = CurrentOption;

  const bool IsFirstOfList = Question->HoldsList() && !Question->BufferValue;
  return IsFirstOfList ? SizeOrderedList(*Question, CurrentOption->Value, State.CurrentForm) : EFI_SUCCESS;
}

EFI_STATUS ParseDefault(PARSE_STATE& State, OpReader& Reader) {
  if (State.CurrentStatement == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  const auto Fields = Reader.Fixed<EFI_IFR_DEFAULT>();
  // Unlike an option, a default has a value only when it carries the whole union.
  const Bytes Carried = Reader.Remaining() == sizeof(EFI_IFR_TYPE_VALUE) ? Reader.Rest() : Bytes{};
  QUESTION_DEFAULT_RECORD* CurrentDefault = State.CurrentStatement->Defaults.AppendNew();
  if (CurrentDefault == nullptr) {
    return EFI_OUT_OF_RESOURCES;
  }
  CurrentDefault->DefaultId = Fields.DefaultId;
  CurrentDefault->Value = InlineValue(Fields.Type, Carried);
  State.CurrentDefault = CurrentDefault;
  State.InDefaultScope |= Reader.OpensScope();
  return EFI_SUCCESS;
}

EFI_STATUS ParseRefresh(PARSE_STATE& State, OpReader& Reader) {
  if (State.CurrentStatement == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if (Reader.OpCode() == EFI_IFR_REFRESH_OP) {
    State.CurrentStatement->RefreshInterval = Reader.Read<UINT8>();
  } else {
    State.CurrentStatement->RefreshEventGroup = Reader.Read<EFI_GUID>();
  }
  return EFI_SUCCESS;
}

}  // namespace Lorimel
