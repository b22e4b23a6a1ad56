// The parser's walk over the opcodes, their scopes, and the opcodes that describe form sets and forms.
#include "LorimelDxe/Parser/Parser.h"

#include "LorimelDxe/Parser/ParseState.h"

namespace Lorimel {
namespace {

bool mParseRunning = false;

// Form sets and forms

EFI_STATUS ParseFormSet(FORMSET_RECORD& FormSet, IfrOp Op) {
  const auto Classes = FormSetClassesOf(Op);
  const auto* Fields = Op.As<EFI_IFR_FORM_SET>();
  if (!Classes || Fields->Guid != FormSet.FormSetGuid) {
    return EFI_INVALID_PARAMETER;
  }
  FormSet.FormSetTitle = Fields->FormSetTitle;
  FormSet.FormSetHelp = Fields->Help;
  FormSet.ClassGuidCount = static_cast<UINT8>(Classes->size());
  std::ranges::copy(*Classes, FormSet.ClassGuids.begin());
  return EFI_SUCCESS;
}

// A form map takes the title of its standard method, or else of its first.
void ReadFormMapMethods(FORM_RECORD& Form, OpReader& Reader) {
  const auto First = Reader.Read<EFI_IFR_FORM_MAP_METHOD>();
  auto Method = First;
  while (Method.MethodIdentifier != EFI_HII_STANDARD_FORM_GUID && Reader.Remaining() >= sizeof(Method)) {
    Method = Reader.Read<EFI_IFR_FORM_MAP_METHOD>();
  }
  const bool IsStandard = Method.MethodIdentifier == EFI_HII_STANDARD_FORM_GUID;
  Form.FormKind = IsStandard ? FORM_KIND_STANDARD : FORM_KIND_OTHER;
  Form.FormTitle = (IsStandard && Method.MethodTitle != 0 ? Method : First).MethodTitle;
}

EFI_STATUS ParseForm(PARSE_STATE& State, OpReader& Reader) {
  FORM_RECORD* CurrentForm = State.FormSet.Forms.AppendNew();
  if (CurrentForm == nullptr) {
    return EFI_OUT_OF_RESOURCES;
  }
  CurrentForm->FormId = Reader.Read<EFI_FORM_ID>();
  if (Reader.OpCode() == EFI_IFR_FORM_MAP_OP) {
    ReadFormMapMethods(*CurrentForm, Reader);
  } else {
    CurrentForm->FormKind = FORM_KIND_STANDARD;
    CurrentForm->FormTitle = Reader.Read<EFI_STRING_ID>();
  }
  CurrentForm->SuppressExpression = ConditionsInForce(ConditionLevelForm);
  State.CurrentForm = CurrentForm;
  State.InFormScope |= Reader.OpensScope();
  return EFI_SUCCESS;
}

EFI_STATUS ParseDefaultStore(FORMSET_RECORD& FormSet, OpReader& Reader) {
  const auto Fields = Reader.Fixed<EFI_IFR_DEFAULTSTORE>();
  DEFAULT_STORE_RECORD* DefaultStore = FormSet.DefaultStores.AppendNew();
  if (DefaultStore == nullptr) {
    return EFI_OUT_OF_RESOURCES;
  }
  DefaultStore->DefaultId = Fields.DefaultId;
  DefaultStore->DefaultName = Fields.DefaultName;
  return EFI_SUCCESS;
}

void PlaceBanner(const FORMSET_RECORD& FormSet, const IFR_EXT_BANNER& Banner) {
  const bool HasCell = Banner.LineNumber < BANNER_ROWS && Banner.Alignment < BANNER_COLUMNS;
  if (FormSet.FormSetSubClass == IFR_SUBCLASS_FRONT_PAGE && HasCell) {
    gBannerData[Banner.LineNumber][Banner.Alignment] = Banner.Title;
  }
}

EFI_STATUS ParseExtension(FORMSET_RECORD& FormSet, OpReader& Reader) {
  if (Reader.Fixed<EFI_IFR_GUID>().Guid != IFR_EXTENSION_GUID) {
    return EFI_SUCCESS;
  }
  switch (Reader.Read<UINT8>()) {
    case IFR_EXT_OP_BANNER: PlaceBanner(FormSet, Reader.Fixed<IFR_EXT_BANNER>()); break;
    case IFR_EXT_OP_CLASS: FormSet.FormSetClass = Reader.Fixed<IFR_EXT_CLASS>().Class; break;
    case IFR_EXT_OP_SUBCLASS: FormSet.FormSetSubClass = Reader.Fixed<IFR_EXT_SUBCLASS>().SubClass; break;
    default: break;
  }
  return EFI_SUCCESS;
}

// Attributes, which belong to whatever opened the innermost scope

template <typename Record, typename Field>
EFI_STATUS SetAttribute(Record* Owner, Field Record::*Attribute, Field Value) {
  if (Owner == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  Owner->*Attribute = Value;
  return EFI_SUCCESS;
}

EFI_STATUS ParseImage(PARSE_STATE& State, OpReader& Reader) {
  const auto Opener = InnermostOpcodeScope();
  if (!Opener) {
    return EFI_INVALID_PARAMETER;
  }
  const auto Id = Reader.Read<EFI_IMAGE_ID>();
  switch (*Opener) {
    case EFI_IFR_FORM_SET_OP: return SetAttribute(&State.FormSet, &FORMSET_RECORD::FormSetImage, Id);
    case EFI_IFR_FORM_OP:
    case EFI_IFR_FORM_MAP_OP: return SetAttribute(State.CurrentForm, &FORM_RECORD::FormImage, Id);
    case EFI_IFR_ONE_OF_OPTION_OP: return SetAttribute(State.CurrentOption, &ONE_OF_OPTION_RECORD::OptionImage, Id);
    default: return SetAttribute(State.CurrentStatement, &STATEMENT_RECORD::StatementImage, Id);
  }
}

EFI_STATUS ParseLocked(PARSE_STATE& State) {
  const auto Opener = InnermostOpcodeScope();
  if (!Opener) {
    return EFI_INVALID_PARAMETER;
  }
  switch (*Opener) {
    case EFI_IFR_FORM_OP:
    case EFI_IFR_FORM_MAP_OP: return SetAttribute(State.CurrentForm, &FORM_RECORD::IsLocked, true);
    default: return SetAttribute(State.CurrentStatement, &STATEMENT_RECORD::IsLocked, true);
  }
}

// The walk

EFI_STATUS EndScope(PARSE_STATE& State) {
  UINT8 Opener = 0;
  RETURN_IF_ERROR(CloseOpcodeScope(Opener));
  if (OpcodeBelongsToExpression(Opener)) {
    return EndExpressionScope(State, Opener);
  }
  switch (Opener) {
    case EFI_IFR_FORM_SET_OP: State.FormSet.IfrLength -= std::exchange(State.Following, {}).size(); break;
    case EFI_IFR_FORM_OP:
    case EFI_IFR_FORM_MAP_OP:
      State.CurrentForm = nullptr;
      State.InFormScope = false;
      break;
    case EFI_IFR_ONE_OF_OPTION_OP: State.CurrentOption = nullptr; break;
    case EFI_IFR_SUBTITLE_OP: State.InSubtitleScope = false; break;
    case EFI_IFR_ONE_OF_OP:
    case EFI_IFR_ORDERED_LIST_OP: State.InOptionScope = false; break;
    case EFI_IFR_DEFAULT_OP: State.InDefaultScope = false; break;
    case EFI_IFR_SUPPRESS_IF_OP:
    case EFI_IFR_GRAY_OUT_IF_OP:
    case EFI_IFR_DISABLE_IF_OP: EndConditionScope(State, Opener); break;
    default: break;
  }
  return EFI_SUCCESS;
}

// In a disabled region only the scopes are followed, to find its end.
EFI_STATUS SkipOpcode(PARSE_STATE& State, UINT8 OpCode) {
  if (OpCode == EFI_IFR_DISABLE_IF_OP) {
    ++State.DisableNesting;
  } else if (OpCode == EFI_IFR_END_OP) {
    UINT8 Opener = 0;
    RETURN_IF_ERROR(CloseOpcodeScope(Opener));
    if (Opener == EFI_IFR_DISABLE_IF_OP && State.DisableNesting == 0) {
      State.SkipDisabled = false;
    } else if (Opener == EFI_IFR_DISABLE_IF_OP) {
      --State.DisableNesting;
    }
  }
  return EFI_SUCCESS;
}

EFI_STATUS Dispatch(PARSE_STATE& State, OpReader& Reader) {
  switch (Reader.OpCode()) {
    case EFI_IFR_FORM_SET_OP: return ParseFormSet(State.FormSet, Reader.Op);
    case EFI_IFR_FORM_OP:
    case EFI_IFR_FORM_MAP_OP: return ParseForm(State, Reader);
    case EFI_IFR_VARSTORE_OP:
    case EFI_IFR_VARSTORE_NAME_VALUE_OP:
    case EFI_IFR_VARSTORE_EFI_OP: return ParseStore(State, Reader);
    case EFI_IFR_DEFAULTSTORE_OP: return ParseDefaultStore(State.FormSet, Reader);
    case EFI_IFR_SUBTITLE_OP:
    case EFI_IFR_TEXT_OP:
    case EFI_IFR_RESET_BUTTON_OP: return ParseStatement(State, Reader);
    case EFI_IFR_ACTION_OP:
    case EFI_IFR_REF_OP:
    case EFI_IFR_ONE_OF_OP:
    case EFI_IFR_NUMERIC_OP:
    case EFI_IFR_ORDERED_LIST_OP:
    case EFI_IFR_CHECKBOX_OP:
    case EFI_IFR_STRING_OP:
    case EFI_IFR_PASSWORD_OP:
    case EFI_IFR_DATE_OP:
    case EFI_IFR_TIME_OP: return ParseQuestion(State, Reader);
    case EFI_IFR_DEFAULT_OP: return ParseDefault(State, Reader);
    case EFI_IFR_ONE_OF_OPTION_OP: return ParseOption(State, Reader);
    case EFI_IFR_NO_SUBMIT_IF_OP:
    case EFI_IFR_INCONSISTENT_IF_OP:
    case EFI_IFR_SUPPRESS_IF_OP:
    case EFI_IFR_GRAY_OUT_IF_OP:
    case EFI_IFR_DISABLE_IF_OP:
    case EFI_IFR_VALUE_OP:
    case EFI_IFR_RULE_OP:
    case EFI_IFR_READ_OP:
    case EFI_IFR_WRITE_OP: return ParseExpressionOwner(State, Reader);
    case EFI_IFR_IMAGE_OP: return ParseImage(State, Reader);
    case EFI_IFR_REFRESH_OP:
    case EFI_IFR_REFRESH_ID_OP: return ParseRefresh(State, Reader);
    case EFI_IFR_MODAL_TAG_OP: return SetAttribute(State.CurrentForm, &FORM_RECORD::IsModal, true);
    case EFI_IFR_LOCKED_OP: return ParseLocked(State);
    case EFI_IFR_GUID_OP: return ParseExtension(State.FormSet, Reader);
    case EFI_IFR_END_OP: return EndScope(State);
    default: return OpcodeBelongsToExpression(Reader.OpCode()) ? ParseExpressionOp(State, Reader) : EFI_SUCCESS;
  }
}

EFI_STATUS ParseOpcode(PARSE_STATE& State, IfrOp Op) {
  OpReader Reader{Op};
  if (Reader.OpensScope()) {
    RETURN_IF_ERROR(OpenOpcodeScope(Op.Type()));
  }
  if (State.SkipDisabled) {
    return SkipOpcode(State, Op.Type());
  }
  const EFI_STATUS Status = Dispatch(State, Reader);
  return Reader.Overran() ? EFI_INVALID_PARAMETER : Status;
}

// Counts the expression opcodes and all others, and checks the length of each.
EFI_STATUS TallyIfrOpcodes(const IfrOps& Ops, UINTN& StatementCount, UINTN& ExprOpCount) {
  for (const IfrOp Op : Ops) {
    ++(OpcodeBelongsToExpression(Op.Type()) ? ExprOpCount : StatementCount);
  }
  const bool TooMany = StatementCount > MAX_UINT16 || ExprOpCount > MAX_UINT16;
  return TooMany || Ops.Malformed() ? EFI_INVALID_PARAMETER : EFI_SUCCESS;
}

EFI_STATUS AllocateSlots(FORMSET_RECORD& FormSet, const IfrOps& Ops) {
  UINTN StatementCount = 0;
  UINTN ExprOpCount = 0;
  RETURN_IF_ERROR(TallyIfrOpcodes(Ops, StatementCount, ExprOpCount));
  FormSet.StatementArray = PoolBuffer{StatementCount * sizeof(STATEMENT_RECORD)};
  FormSet.ExprOpArray = PoolBuffer{ExprOpCount * sizeof(EXPRESSION_OP_RECORD)};
  return FormSet.StatementArray && FormSet.ExprOpArray ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

}  // namespace

EFI_STATUS ParseFormSetIfr(FORMSET_RECORD& FormSet) {
  PARSE_STATE State{.FormSet = FormSet, .Following = FormSet.IfrData.View().first(FormSet.IfrLength)};
  RETURN_IF_ERROR(AllocateSlots(FormSet, IfrOps{State.Following}));
  ResetExpressionBuildStacks();
  ResetMapListStack();
  ResetOpcodeScopes();

  mParseRunning = true;
  const ScopeExit Finish{[&State] {
    FreeExpressions(State.DisableConditions);
    mParseRunning = false;
  }};
  while (!State.Following.empty()) {
    const IfrOp Op = *IfrOps{State.Following}.begin();
    State.Following = State.Following.subspan(Op.Data.size());
    RETURN_IF_ERROR(ParseOpcode(State, Op));
  }
  return EFI_SUCCESS;
}

bool ParseIsRunning() {
  return mParseRunning;
}

}  // namespace Lorimel
