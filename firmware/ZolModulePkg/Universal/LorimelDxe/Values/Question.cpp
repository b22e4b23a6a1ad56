// Reading and writing the value of one question, in each of the places where it can be kept.
#include "LorimelDxe/Values/Question.h"

#include "LorimelDxe/Expression/Evaluate.h"
#include "LorimelDxe/FormSet/Services.h"
#include "LorimelDxe/FormSet/Strings.h"
#include "LorimelDxe/Values/ValueText.h"

#include <Library/ServiceTables.h>

namespace Lorimel {
namespace {

// The clock

// QF_TIME_STORAGE_TIME or QF_TIME_STORAGE_WAKEUP for a date or time that is kept there.
std::optional<UINT8> ClockOf(const STATEMENT_RECORD& Question) {
  const UINT8 Clock = Question.OpcodeFlags & QF_TIME_STORAGE;
  if (Question.IsDateOrTime() && (Clock == QF_TIME_STORAGE_TIME || Clock == QF_TIME_STORAGE_WAKEUP)) {
    return Clock;
  }
  return std::nullopt;
}

EFI_STATUS ClockGet(UINT8 Clock, EFI_TIME& Time) {
  BOOLEAN Enabled = false;
  BOOLEAN Pending = false;
  return Clock == QF_TIME_STORAGE_TIME ? gRT->GetTime(&Time, nullptr) : gRT->GetWakeupTime(&Enabled, &Pending, &Time);
}

EFI_STATUS ReadClock(STATEMENT_RECORD& Question, UINT8 Clock) {
  EFI_TIME Time{};
  RETURN_IF_ERROR(ClockGet(Clock, Time));
  if (Question.Operand == EFI_IFR_DATE_OP) {
    Question.HiiValue.Value.date = {Time.Year, Time.Month, Time.Day};
  } else {
    Question.HiiValue.Value.time = {Time.Hour, Time.Minute, Time.Second};
  }
  return EFI_SUCCESS;
}

EFI_STATUS WriteClock(const STATEMENT_RECORD& Question, UINT8 Clock) {
  EFI_TIME Time{};
  RETURN_IF_ERROR(ClockGet(Clock, Time));
  const EFI_IFR_TYPE_VALUE& Value = Question.HiiValue.Value;
  if (Question.Operand == EFI_IFR_DATE_OP) {
    Time.Year = Value.date.Year;
    Time.Month = Value.date.Month;
    Time.Day = Value.date.Day;
  } else {
    Time.Hour = Value.time.Hour;
    Time.Minute = Value.time.Minute;
    Time.Second = Value.time.Second;
  }
  return Clock == QF_TIME_STORAGE_TIME ? gRT->SetTime(&Time) : gRT->SetWakeupTime(true, &Time);
}

// The question's place in a buffer, and its text

// A question without width has no place: its offset was never checked.
MutableBytes PlaceIn(const PoolBuffer& Whole, const STATEMENT_RECORD& Question) {
  return Question.StoreWidth != 0 ? Whole.View().subspan(Question.VarStoreInfo, Question.StoreWidth) : MutableBytes{};
}

void CopyFromBuffer(STATEMENT_RECORD& Question, const PoolBuffer& Whole) {
  std::ranges::copy(PlaceIn(Whole, Question), Question.ValueBytes().begin());
}

void CopyToBuffer(STATEMENT_RECORD& Question, const PoolBuffer& Whole) {
  std::ranges::copy(Question.ValueBytes(), PlaceIn(Whole, Question).begin());
}

bool UsesCharacterText(const STATEMENT_RECORD& Question) {
  return Question.HoldsText() && Question.IsStoredIn(STORE_KIND_NAME_VALUE);
}

PoolString EncodeValue(STATEMENT_RECORD& Question, HexCase Case) {
  return UsesCharacterText(Question) ? CharacterTextOf(Question.Text(), Case) : ByteTextOf(Question.ValueBytes(), Case);
}

EFI_STATUS DecodeValue(STATEMENT_RECORD& Question, std::u16string_view Text) {
  if (UsesCharacterText(Question)) {
    return DecodeCharacterText(Text, {Question.Text(), Question.StoreWidth / sizeof(CHAR16) + 1});
  }
  return DecodeByteText(Text, Question.ValueBytes());
}

// The edit copy and the saved copy

const PoolBuffer& BufferOf(const STORAGE_RECORD& Storage, VALUE_SOURCE Copy) {
  return Copy == VALUE_SOURCE_EDIT ? Storage.EditData : Storage.SavedData;
}

EFI_STATUS ReadCopy(STATEMENT_RECORD& Question, VALUE_SOURCE Source) {
  if (Question.Storage->HoldsBuffer()) {
    CopyFromBuffer(Question, BufferOf(*Question.Storage, Source));
    return EFI_SUCCESS;
  }
  const CHAR16* Text = nullptr;
  RETURN_IF_ERROR(NameValueGet(*Question.Storage, Question.VariableName.get(), Text, Source));
  return DecodeValue(Question, Text);
}

EFI_STATUS WriteCopy(STATEMENT_RECORD& Question, VALUE_SOURCE Target) {
  if (Question.Storage->HoldsBuffer()) {
    CopyToBuffer(Question, BufferOf(*Question.Storage, Target));
    return EFI_SUCCESS;
  }
  return NameValueSet(*Question.Storage, Question.VariableName.get(), EncodeValue(Question, HexCase::Upper).get(),
                      Target);
}

// The driver

// The request for this question alone; not found when it has no element or its store no header.
EFI_STATUS RequestFor(const STATEMENT_RECORD& Question, PoolString& Request) {
  const CHAR16* Header = Question.Storage->ConfigHeader.get();
  const bool IsNamed = Question.IsStoredIn(STORE_KIND_NAME_VALUE);
  if (Header == nullptr || (!IsNamed && !Question.BlockElement)) {
    return EFI_NOT_FOUND;
  }
  Request = IsNamed ? PoolStringJoinOrNull({Header, u"&", Question.VariableName.get()})
                    : PoolStringJoinOrNull({Header, Question.BlockElement.get()});
  return Request ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS ReadFromDriver(const FORMSET_RECORD& FormSet, STATEMENT_RECORD& Question) {
  PoolString Request;
  RETURN_IF_ERROR(RequestFor(Question, Request));
  PoolString Results;
  RETURN_IF_ERROR(DriverExtractConfig(FormSet, Request.get(), Results));

  // The answer for a name is the request with the value added.
  const bool IsNamed = Question.IsStoredIn(STORE_KIND_NAME_VALUE);
  const UINTN RequestEnd = std::min(StrLen(Request.get()), StrLen(Results.get()));
  const auto Text = ValueAt(IsNamed ? &Results[RequestEnd] : FindElement(Results.get(), u"VALUE"));
  if (!Text) {
    return EFI_NOT_FOUND;
  }
  RETURN_IF_ERROR(DecodeValue(Question, *Text));
  if (IsNamed) {
    const PoolString Value = PoolStringOfOrNull(*Text);
    return Value ? NameValueSet(*Question.Storage, Question.VariableName.get(), Value.get(), VALUE_SOURCE_EDIT)
                 : EFI_OUT_OF_RESOURCES;
  }
  return WriteCopy(Question, VALUE_SOURCE_EDIT);
}

EFI_STATUS WriteToDriver(const FORMSET_RECORD& FormSet, STATEMENT_RECORD& Question) {
  PoolString Request;
  if (const EFI_STATUS Status = RequestFor(Question, Request); Status == EFI_NOT_FOUND) {
    return FormSet.DriverAccess != nullptr ? EFI_NOT_FOUND : EFI_SUCCESS;
  } else if (EFI_ERROR(Status)) {
    return Status;
  }
  const CHAR16* Separator = Question.IsStoredIn(STORE_KIND_NAME_VALUE) ? u"=" : u"&VALUE=";
  const PoolString Value = EncodeValue(Question, HexCase::Lower);
  const PoolString Response = Value ? PoolStringJoinOrNull({Request.get(), Separator, Value.get()}) : nullptr;
  return Response ? DriverRouteConfig(FormSet, Response.get()) : EFI_OUT_OF_RESOURCES;
}

// Variables

// A variable that cannot be read leaves the value as it was.
void ReadOwnVariable(STATEMENT_RECORD& Question) {
  UINTN Size = Question.StoreWidth;
  gRT->GetVariable(Question.VariableName.get(), &Question.Storage->StoreGuid, nullptr, &Size,
                   Question.ValueBytes().data());
}

// Writing no bytes would delete the variable.
EFI_STATUS WriteOwnVariable(STATEMENT_RECORD& Question) {
  if (Question.StoreWidth == 0) {
    return EFI_SUCCESS;
  }
  const STORAGE_RECORD& Storage = *Question.Storage;
  return gRT->SetVariable(Question.VariableName.get(), &Storage.StoreGuid, Storage.VariableAttributes,
                          Question.StoreWidth, Question.ValueBytes().data());
}

EFI_STATUS ReadFromSharedVariable(STATEMENT_RECORD& Question) {
  const PoolBuffer Variable{Question.Storage->Size};
  if (!Variable) {
    return EFI_OUT_OF_RESOURCES;
  }
  RETURN_IF_ERROR(StorageVariableRead(*Question.Storage, Variable.View()));
  CopyFromBuffer(Question, Variable);
  return WriteCopy(Question, VALUE_SOURCE_EDIT);
}

// A variable that does not exist yet counts as all zero.
EFI_STATUS WriteToSharedVariable(STATEMENT_RECORD& Question) {
  const PoolBuffer Variable{Question.Storage->Size};
  if (!Variable) {
    return EFI_OUT_OF_RESOURCES;
  }
  if (const EFI_STATUS Status = StorageVariableRead(*Question.Storage, Variable.View()); Status != EFI_NOT_FOUND) {
    RETURN_IF_ERROR(Status);
  }
  CopyToBuffer(Question, Variable);
  return StorageVariableWrite(*Question.Storage, Variable.View());
}

// Expressions and defaults

// Read and write expressions belong to the standard way of presenting a form.
bool Applies(const EXPRESSION_RECORD* Expression, const FORM_RECORD& Form) {
  return Expression != nullptr && Form.FormKind == FORM_KIND_STANDARD;
}

bool ReadExpressionGivesValue(FORMSET_RECORD& FormSet, FORM_RECORD& Form, const STATEMENT_RECORD& Question) {
  if (!Applies(Question.ReadExpr, Form) || EFI_ERROR(EvaluateIfrExpression(FormSet, &Form, *Question.ReadExpr))) {
    return false;
  }
  const BROWSER_VALUE& Result = Question.ReadExpr->Result;
  return Result.IsScalar() || Result.IsString() || Result.IsBuffer();
}

EFI_STATUS AssignBytes(STATEMENT_RECORD& Question, Bytes Data) {
  if (!Question.HoldsList() || !Question.BufferValue) {
    return EFI_INVALID_PARAMETER;
  }
  const MutableBytes Taken = Question.BufferValue.View().first(std::min<UINTN>(Data.size(), Question.StoreWidth));
  CopyMem(Taken.data(), Data.data(), Taken.size());
  Question.HiiValue = BytesValue(Taken);
  return EFI_SUCCESS;
}

void AssignText(const FORMSET_RECORD& FormSet, STATEMENT_RECORD& Question, const CHAR16* Text) {
  CopyMem(Question.Text(), Text, std::min<UINTN>(StrSize(Text), Question.StoreWidth));
  QuestionTextPublish(FormSet, Question);
}

}  // namespace

EFI_STATUS QuestionValueRead(FORMSET_RECORD& FormSet, FORM_RECORD& Form, STATEMENT_RECORD& Question,
                             VALUE_SOURCE Source) {
  if (Source > VALUE_SOURCE_DRIVER) {
    return EFI_INVALID_PARAMETER;
  }
  if (Question.QuestionId == 0) {
    return EFI_SUCCESS;
  }
  if (Question.ValueExpr != nullptr) {
    RETURN_IF_ERROR(EvaluateIfrExpression(FormSet, &Form, *Question.ValueExpr));
    return QuestionValueAssign(FormSet, Question, Question.ValueExpr->Result);
  }
  if (ReadExpressionGivesValue(FormSet, Form, Question)) {
    return QuestionValueAssign(FormSet, Question, Question.ReadExpr->Result);
  }

  if (Question.Storage == nullptr) {
    const auto Clock = ClockOf(Question);
    return Clock ? ReadClock(Question, *Clock) : EFI_SUCCESS;
  }
  if (Question.IsStoredIn(STORE_KIND_EFI_VARIABLE)) {
    ReadOwnVariable(Question);
    return EFI_SUCCESS;
  }
  if (Source != VALUE_SOURCE_DRIVER) {
    return ReadCopy(Question, Source);
  }
  return Question.IsStoredIn(STORE_KIND_EFI_VARIABLE_BUFFER) ? ReadFromSharedVariable(Question)
                                                             : ReadFromDriver(FormSet, Question);
}

EFI_STATUS QuestionValueWrite(FORMSET_RECORD& FormSet, FORM_RECORD& Form, STATEMENT_RECORD& Question,
                              VALUE_SOURCE Target) {
  if (Target > VALUE_SOURCE_DRIVER) {
    return EFI_INVALID_PARAMETER;
  }
  if (Question.QuestionId == 0 || Question.ValueExpr != nullptr) {
    return EFI_SUCCESS;
  }
  if (Applies(Question.WriteExpr, Form)) {
    RETURN_IF_ERROR(EvaluateIfrExpression(FormSet, &Form, *Question.WriteExpr));
  }

  if (Question.Storage == nullptr) {
    const auto Clock = ClockOf(Question);
    return Clock ? WriteClock(Question, *Clock) : EFI_SUCCESS;
  }
  if (Question.IsStoredIn(STORE_KIND_EFI_VARIABLE)) {
    return WriteOwnVariable(Question);
  }
  if (Target != VALUE_SOURCE_DRIVER) {
    return WriteCopy(Question, Target);
  }
  RETURN_IF_ERROR(Question.IsStoredIn(STORE_KIND_EFI_VARIABLE_BUFFER) ? WriteToSharedVariable(Question)
                                                                      : WriteToDriver(FormSet, Question));
  RETURN_IF_ERROR(WriteCopy(Question, VALUE_SOURCE_SAVED));
  return WriteCopy(Question, VALUE_SOURCE_EDIT);
}

EFI_STATUS AltConfigDefaultGet(const FORMSET_RECORD& FormSet, STATEMENT_RECORD& Question, EFI_DEFAULT_ID DefaultId) {
  const bool IsNamed = Question.IsStoredIn(STORE_KIND_NAME_VALUE);
  if (!IsNamed && !Question.IsStoredIn(STORE_KIND_BUFFER)) {
    return EFI_NOT_FOUND;
  }
  PoolString Request;
  RETURN_IF_ERROR(RequestFor(Question, Request));
  PoolString Results;
  RETURN_IF_ERROR(DriverExtractConfig(FormSet, Request.get(), Results));

  const STORAGE_RECORD& Storage = *Question.Storage;
  PoolString Defaults;
  RETURN_IF_ERROR(gBrowserConfigRouting->GetAltConfig(gBrowserConfigRouting, Results.get(), &Storage.StoreGuid,
                                                      Storage.Name.get(), nullptr, &DefaultId, OutPtr{Defaults}));
  const auto Text = ValueAt(FindElement(Defaults.get(), IsNamed ? Question.VariableName.get() : u"VALUE"));
  return Text ? DecodeValue(Question, *Text) : EFI_NOT_FOUND;
}

EFI_STATUS QuestionValueAssign(const FORMSET_RECORD& FormSet, STATEMENT_RECORD& Question, const BROWSER_VALUE& Value) {
  if (Value.IsBuffer()) {
    return AssignBytes(Question, Value.BufferBytes());
  }
  if (Question.HoldsText() && Value.IsString()) {
    // Without pool for the text the question keeps the one it has.
    const PoolString Text = BrowserStringGetOrNull(Value.Value.string, FormSet.PackageListHandle);
    if (!Text) {
      return EFI_OUT_OF_RESOURCES;
    }
    AssignText(FormSet, Question, Text.get());
  } else if (!Question.HoldsText() && !Question.HoldsList()) {
    Question.HiiValue = Value;
  }
  return EFI_SUCCESS;
}

void QuestionTextPublish(const FORMSET_RECORD& FormSet, const STATEMENT_RECORD& Question) {
  if (Question.MirrorStringId != 0) {
    BrowserStringSet(Question.MirrorStringId, Question.Text(), FormSet.PackageListHandle);
  }
}

EFI_STATUS QuestionCallback(const FORMSET_RECORD& FormSet, STATEMENT_RECORD& Question, EFI_BROWSER_ACTION Action,
                            EFI_BROWSER_ACTION_REQUEST* ActionRequest) {
  if (FormSet.DriverAccess == nullptr) {
    return EFI_UNSUPPORTED;
  }
  BROWSER_VALUE& Value = Question.HiiValue;
  // A list without options has no elements, but its driver reads the value all the same: it gets as many zeros as the
  // widest elements would fill, and what it writes there is dropped.
  PoolBuffer NoElements;
  if (Value.IsBuffer() && !Question.BufferValue) {
    NoElements = PoolBuffer{Question.MaxContainers * sizeof(UINT64) + sizeof(EFI_IFR_TYPE_VALUE)};
    if (!NoElements) {
      return EFI_OUT_OF_RESOURCES;
    }
  }
  UINT8* Elements = Question.BufferValue ? Question.BufferValue.Data() : NoElements.Data();
  auto* Passed = Value.IsBuffer() ? reinterpret_cast<EFI_IFR_TYPE_VALUE*>(Elements) : &Value.Value;
  EFI_BROWSER_ACTION_REQUEST Request = EFI_BROWSER_ACTION_REQUEST_NONE;
  const EFI_STATUS Status =
      FormSet.DriverAccess->Callback(FormSet.DriverAccess, Action, Question.QuestionId, Value.Type, Passed, &Request);
  if (ActionRequest != nullptr) {
    *ActionRequest = Request;
  }
  // A driver may answer with another of its strings. The question keeps its own, which is the only one the browser
  // writes, and takes the text of the other.
  if (Question.HoldsText() && Value.Value.string != Question.MirrorStringId) {
    const EFI_STRING_ID Answer = std::exchange(Value.Value.string, Question.MirrorStringId);
    PoolString Text;
    if (!EFI_ERROR(Status) && !EFI_ERROR(BrowserStringRead(Answer, FormSet.PackageListHandle, Text))) {
      AssignText(FormSet, Question, Text.get());
    }
  }
  return Status;
}

EFI_STATUS SendRetrieveCallback(const FORMSET_RECORD& FormSet, STATEMENT_RECORD& Question) {
  return Question.WantsCallback() ? QuestionCallback(FormSet, Question, EFI_BROWSER_ACTION_RETRIEVE) : EFI_UNSUPPORTED;
}

}  // namespace Lorimel
