// The operators that read the values of questions, in this form set or in another.
#include "LorimelDxe/Expression/Evaluate.h"
#include "LorimelDxe/Expression/Operators.h"
#include "LorimelDxe/FormSet/Load.h"
#include "LorimelDxe/Parser/Parser.h"
#include "LorimelDxe/Values/Question.h"

#include <Library/ProtocolLib.h>

namespace Lorimel {
namespace {

// The package list of the driver whose device path a string of the form set spells, which is null when there is none.
// Fails only when the pool has run out.
EFI_STATUS HiiHandleOfPathString(const FORMSET_RECORD& FormSet, EFI_STRING_ID PathString, EFI_HII_HANDLE& HiiHandle) {
  HiiHandle = nullptr;
  PoolBuffer Path;
  const EFI_STATUS Status = DevicePathOfString(FormSet.PackageListHandle, PathString, Path);
  if (EFI_ERROR(Status)) {
    return Status == EFI_OUT_OF_RESOURCES ? Status : EFI_SUCCESS;
  }
  const PATH_MATCH Driver = LocateAlongPath<EFI_DEVICE_PATH_PROTOCOL>(Path.As<EFI_DEVICE_PATH_PROTOCOL>());
  return Driver ? HiiHandleOfDriver(Driver.Handle, HiiHandle) : EFI_SUCCESS;
}

// Loads another form set just to ask its driver for one value. Whatever goes wrong leaves the result undefined.
EFI_STATUS ReadForeignQuestionValue(const FORMSET_RECORD& Asking, EFI_HII_HANDLE InputHiiHandle, EFI_GUID FormSetGuid,
                                    EFI_QUESTION_ID QuestionId, OwnedValue& Result) {
  FormSetPtr Foreign;
  if (ParseIsRunning() || EFI_ERROR(FormSetLoad(InputHiiHandle, FormSetGuid, Foreign, false))) {
    return RESULT_UNDEFINED;
  }
  FORM_RECORD* Form = FindFormOfQuestion(*Foreign, QuestionId);
  STATEMENT_RECORD* Question = FindQuestionInForm(Form, QuestionId);
  if (Question == nullptr || EFI_ERROR(QuestionValueRead(*Foreign, *Form, *Question, VALUE_SOURCE_DRIVER))) {
    return RESULT_UNDEFINED;
  }

  // A string id means something only in its own package list.
  if (Question->HoldsText()) {
    return YieldText(Asking, Result, Question->Text());
  }
  if (Question->HiiValue.IsString()) {
    const PoolString Text = TextOf(*Foreign, Question->HiiValue);
    return Text ? YieldText(Asking, Result, Text.get()) : EFI_OUT_OF_RESOURCES;
  }
  return Yield(Result, Question->HiiValue);
}

// The list holds 16-bit values, so only that much of the question counts.
bool IsInValueList(const STATEMENT_RECORD& Question, const EXPRESSION_OP_RECORD& Op) {
  return std::ranges::count(Op.ValueList.Elements<UINT16>(), static_cast<UINT16>(Question.HiiValue.Number())) != 0;
}

}  // namespace

STATEMENT_RECORD* FindQuestionInFormSet(FORMSET_RECORD& FormSet, const FORM_RECORD* Form, EFI_QUESTION_ID QuestionId) {
  if (STATEMENT_RECORD* Question = FindQuestionInForm(Form, QuestionId)) {
    return Question;
  }
  FORM_RECORD* OtherForm = FindFormOfQuestion(FormSet, QuestionId);
  STATEMENT_RECORD* Question = FindQuestionInForm(OtherForm, QuestionId);
  if (Question != nullptr && Question->IsStoredIn(STORE_KIND_EFI_VARIABLE)) {
    QuestionValueRead(FormSet, *OtherForm, *Question, VALUE_SOURCE_DRIVER);
  }
  return Question;
}

EFI_STATUS OpOnQuestion(FORMSET_RECORD& FormSet, const FORM_RECORD* Form, const EXPRESSION_OP_RECORD& Op,
                        OwnedValue& Result) {
  const STATEMENT_RECORD* Question = FindQuestionInFormSet(FormSet, Form, Op.QuestionId);
  if (Op.Operand == EFI_IFR_QUESTION_REF1_OP || Op.Operand == EFI_IFR_THIS_OP) {
    return Question != nullptr ? Yield(Result, Question->HiiValue) : EFI_NOT_FOUND;
  }
  if (Question == nullptr) {
    return RESULT_UNDEFINED;
  }
  if (Op.Operand == EFI_IFR_EQ_ID_VAL_LIST_OP) {
    return Yield(Result, BooleanValue(IsInValueList(*Question, Op)));
  }
  if (Op.Operand == EFI_IFR_EQ_ID_VAL_OP) {
    return YieldRelation(Question->HiiValue, EFI_IFR_EQUAL_OP, Op.Value, nullptr, Result);
  }
  const STATEMENT_RECORD* Other = FindQuestionInFormSet(FormSet, Form, Op.QuestionId2);
  if (Other == nullptr) {
    return RESULT_UNDEFINED;
  }
  return YieldRelation(Question->HiiValue, EFI_IFR_EQUAL_OP, Other->HiiValue, FormSet.PackageListHandle, Result);
}

EFI_STATUS OpQuestionRef(FORMSET_RECORD& FormSet, const FORM_RECORD* Form, const EXPRESSION_OP_RECORD& Op,
                         OwnedValue& Result) {
  std::optional<EFI_QUESTION_ID> Id;
  RETURN_IF_ERROR(EvalPopId(Id));
  if (!Id) {
    return RESULT_UNDEFINED;
  }
  if (Op.DevicePathText != 0) {
    EFI_HII_HANDLE Foreign = nullptr;
    RETURN_IF_ERROR(HiiHandleOfPathString(FormSet, Op.DevicePathText, Foreign));
    return ReadForeignQuestionValue(FormSet, Foreign, Op.RefGuid, *Id, Result);
  }
  if (Op.RefGuid != ZERO_GUID && Op.RefGuid != FormSet.FormSetGuid) {
    return ReadForeignQuestionValue(FormSet, FormSet.PackageListHandle, Op.RefGuid, *Id, Result);
  }
  const STATEMENT_RECORD* Question = FindQuestionInFormSet(FormSet, Form, *Id);
  return Question != nullptr ? Yield(Result, Question->HiiValue) : RESULT_UNDEFINED;
}

}  // namespace Lorimel
