// The sources of a question's default, and the walks that apply defaults at each scope.
#include "LorimelDxe/Values/Defaults.h"

#include "LorimelDxe/Expression/Evaluate.h"
#include "LorimelDxe/FormSet/Load.h"
#include "LorimelDxe/FormSet/Retained.h"
#include "LorimelDxe/FormSet/Strings.h"
#include "LorimelDxe/Values/Initial.h"
#include "LorimelDxe/Values/Options.h"
#include "LorimelDxe/Values/Question.h"

namespace Lorimel {
namespace {

// Runs of default store ids, and the callback action for the first of each.
struct DEFAULT_CLASS {
  EFI_DEFAULT_ID FirstId;
  EFI_DEFAULT_ID LastId;
  EFI_BROWSER_ACTION FirstAction;
};

constexpr DEFAULT_CLASS DEFAULT_CLASSES[] = {
    {EFI_HII_DEFAULT_CLASS_STANDARD, EFI_HII_DEFAULT_CLASS_SAFE, EFI_BROWSER_ACTION_DEFAULT_STANDARD},
    {0x4000, 0x4FFF, 0x2000},  // the platform's
    {0x8000, 0x8FFF, 0x3000},  // the hardware's
    {0xC000, 0xCFFF, 0x4000},  // the firmware's
};

// Whether a source that failed merely has nothing to give. Running out of pool ends the search instead, so that what
// could not be had is not taken for a missing value and replaced by the next source's.
bool IsSkipped(EFI_STATUS Status) {
  return EFI_ERROR(Status) && Status != EFI_OUT_OF_RESOURCES;
}

// The sources

// Not found when the driver gives no default of its own.
EFI_STATUS TakeDriverDefault(const FORMSET_RECORD& FormSet, STATEMENT_RECORD& Question, EFI_DEFAULT_ID DefaultId) {
  const auto Action = DefaultIdToAction(DefaultId);
  if (Action && Question.WantsCallback()) {
    if (const EFI_STATUS Status = QuestionCallback(FormSet, Question, *Action); !IsSkipped(Status)) {
      return Status;
    }
  }
  const EFI_STATUS Status = AltConfigDefaultGet(FormSet, Question, DefaultId);
  return IsSkipped(Status) ? EFI_NOT_FOUND : Status;
}

EFI_STATUS TakeDefaultRecord(FORMSET_RECORD& FormSet, FORM_RECORD& Form, STATEMENT_RECORD& Question,
                             const QUESTION_DEFAULT_RECORD& Default) {
  if (Default.ValueExpr != nullptr) {
    RETURN_IF_ERROR(EvaluateIfrExpression(FormSet, &Form, *Default.ValueExpr));
  } else if (Default.Value.IsBuffer() && Question.HoldsList()) {
    // Only an expression can give the bytes of a list.
    return EFI_SUCCESS;
  }
  const BROWSER_VALUE& Value = Default.ValueExpr != nullptr ? Default.ValueExpr->Result : Default.Value;
  if (Value.IsString() && !Question.HoldsText()) {
    return EFI_INVALID_PARAMETER;
  }
  if (PoolString Text; Value.IsString()) {
    RETURN_IF_ERROR(BrowserStringRead(Value.Value.string, FormSet.PackageListHandle, Text));
  }
  return QuestionValueAssign(FormSet, Question, Value);
}

// Options and check boxes have a flag for the standard and for the manufacturing default; other stores have none.
UINT8 FlagFor(EFI_DEFAULT_ID DefaultId, UINT8 Standard, UINT8 Manufacturing) {
  if (DefaultId == EFI_HII_DEFAULT_CLASS_STANDARD) {
    return Standard;
  }
  return DefaultId == EFI_HII_DEFAULT_CLASS_MANUFACTURING ? Manufacturing : 0;
}

EFI_STATUS DefaultOneOf(const FORMSET_RECORD& FormSet, STATEMENT_RECORD& Question, EFI_DEFAULT_ID DefaultId) {
  const UINT8 Flag = FlagFor(DefaultId, EFI_IFR_OPTION_DEFAULT, EFI_IFR_OPTION_DEFAULT_MFG);
  const ONE_OF_OPTION_RECORD* Chosen = Question.Options.Find(
      [=](const auto& Option) { return (Option.OptionFlags & Flag) != 0 && OptionIsVisible(Option); });
  if (Chosen == nullptr && OptionForValueFind(Question, Question.HiiValue) == nullptr) {
    Chosen = Question.Options.Find(OptionIsVisible);
  }
  return Chosen != nullptr ? QuestionValueAssign(FormSet, Question, Chosen->Value) : EFI_NOT_FOUND;
}

EFI_STATUS DefaultCheckBox(STATEMENT_RECORD& Question, EFI_DEFAULT_ID DefaultId) {
  const UINT8 Flag = FlagFor(DefaultId, EFI_IFR_CHECKBOX_DEFAULT, EFI_IFR_CHECKBOX_DEFAULT_MFG);
  if (Flag == 0) {
    return EFI_NOT_FOUND;
  }
  Question.HiiValue = BooleanValue((Question.OpcodeFlags & Flag) != 0);
  return EFI_SUCCESS;
}

EFI_STATUS DefaultNumeric(STATEMENT_RECORD& Question) {
  const UINT64 Number = Question.HiiValue.Number();
  if (Number >= Question.RangeMin && Number <= Question.RangeMax) {
    return EFI_NOT_FOUND;
  }
  Question.HiiValue.Value.u64 = Question.RangeMin;
  return EFI_SUCCESS;
}

EFI_STATUS DefaultOrderedList(STATEMENT_RECORD& List) {
  if (List.Options.Empty()) {
    return EFI_NOT_FOUND;
  }
  ListTakeOptionOrder(List);
  return EFI_SUCCESS;
}

// The walks

struct DEFAULTS_REQUEST {
  EFI_DEFAULT_ID DefaultId;
  DEFAULT_TARGET Target;
  const STORAGE_RECORD* Storage;
  bool RetrieveFirst;

  bool Covers(const STATEMENT_RECORD& Question) const {
    return Target == DEFAULT_TARGET_ALL || Question.Storage == (Target == DEFAULT_TARGET_STORAGE ? Storage : nullptr);
  }
};

// Whether the question now holds its default, or the driver's value when it was asked first.
EFI_STATUS TakeValue(FORMSET_RECORD& FormSet, FORM_RECORD& Form, STATEMENT_RECORD& Question,
                     const DEFAULTS_REQUEST& Request, bool& HasValue) {
  if (Request.RetrieveFirst) {
    const EFI_STATUS Status = SendRetrieveCallback(FormSet, Question);
    HasValue = !EFI_ERROR(Status);
    if (!IsSkipped(Status)) {
      return Status;
    }
  }
  const EFI_STATUS Status = QuestionDefaultGet(FormSet, Form, Question, Request.DefaultId);
  HasValue = !EFI_ERROR(Status);
  return IsSkipped(Status) ? EFI_SUCCESS : Status;
}

// Whether the question now holds its default, written to its edit copy where it has one.
EFI_STATUS ApplyToQuestion(FORMSET_RECORD& FormSet, FORM_RECORD& Form, STATEMENT_RECORD& Question,
                           const DEFAULTS_REQUEST& Request) {
  bool HasValue = false;
  RETURN_IF_ERROR(TakeValue(FormSet, Form, Question, Request, HasValue));
  if (!HasValue || !Question.HasEditCopy()) {
    return EFI_SUCCESS;
  }
  const EFI_STATUS Status = QuestionValueWrite(FormSet, Form, Question, VALUE_SOURCE_EDIT);
  if (!EFI_ERROR(Status)) {
    Form.PendingChanges = true;
    return EFI_SUCCESS;
  }
  // A default that cannot be written, because its write expression refuses it or the pool has run out, is taken back,
  // so that the question shows what a save would send.
  QuestionValueRead(FormSet, Form, Question, VALUE_SOURCE_EDIT);
  return IsSkipped(Status) ? EFI_SUCCESS : Status;
}

// The conditions of a question see the defaults of those before it.
EFI_STATUS ApplyToForm(FORMSET_RECORD& FormSet, FORM_RECORD& Form, const DEFAULTS_REQUEST& Request) {
  const ConditionWalk Walk;
  for (STATEMENT_RECORD& Question : Form.Statements) {
    // A statement has no default, so its conditions need not be evaluated.
    if (Question.QuestionId == 0 || !Request.Covers(Question) ||
        Walk.Result(Question.Expression, FormSet, &Form) == ConditionDisable) {
      continue;
    }
    const BROWSER_VALUE Before = Question.HiiValue;
    const EFI_STATUS Status = ApplyToQuestion(FormSet, Form, Question, Request);
    if (QuestionValueDiffers(Question, Before)) {
      ConditionInputsChanged();
    }
    RETURN_IF_ERROR(Status);
  }
  return EFI_SUCCESS;
}

EFI_STATUS ApplyToFormSet(FORMSET_RECORD& FormSet, const DEFAULTS_REQUEST& Request) {
  for (FORM_RECORD& Form : FormSet.Forms) {
    RETURN_IF_ERROR(ApplyToForm(FormSet, Form, Request));
  }
  return EFI_SUCCESS;
}

// A package list without a form set that can be shown is passed over, unless pool ran out while looking at it.
EFI_STATUS RetainFirstFormSetOf(EFI_HII_HANDLE HiiHandle) {
  EFI_GUID AnyFormSet{};
  FormSetPtr FormSet;
  const EFI_STATUS Loaded = FormSetLoad(HiiHandle, AnyFormSet, FormSet, false);
  if (IsSkipped(Loaded) || (!EFI_ERROR(Loaded) && FormSet->Forms.Empty())) {
    return EFI_SUCCESS;
  }
  RETURN_IF_ERROR(Loaded);
  RETURN_IF_ERROR(FormSetSettingsInit(*FormSet));
  RETURN_IF_ERROR(FormSetValuesLoad(nullptr, *FormSet));
  gRetainedFormSetList.Append(*FormSet.release());
  return EFI_SUCCESS;
}

EFI_STATUS ApplyToSystem(const DEFAULTS_REQUEST& Request) {
  const RetainedFormSetsPin Pin;
  PoolVector<EFI_HII_HANDLE> HiiHandles;
  RETURN_IF_ERROR(AllHiiHandles(HiiHandles));
  for (EFI_HII_HANDLE HiiHandle : HiiHandles) {
    if (RetainedFormSetFind(HiiHandle) == nullptr) {
      RETURN_IF_ERROR(RetainFirstFormSetOf(HiiHandle));
    }
  }
  for (FORMSET_RECORD& FormSet : gRetainedFormSetList) {
    if (!FormSet.ReleaseDue) {
      RETURN_IF_ERROR(ApplyToFormSet(FormSet, Request));
    }
  }
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS DefaultsApply(FORMSET_RECORD* FormSet, FORM_RECORD* Form, EFI_DEFAULT_ID DefaultId, SETTING_SCOPE Scope,
                         DEFAULT_TARGET Target, const STORAGE_RECORD* Storage, bool RetrieveFirst) {
  if (Target > DEFAULT_TARGET_ALL || (Target == DEFAULT_TARGET_STORAGE && Storage == nullptr)) {
    return EFI_UNSUPPORTED;
  }
  const DEFAULTS_REQUEST Request{DefaultId, Target, Storage, RetrieveFirst};
  switch (Scope) {
    case SCOPE_FORM: return ApplyToForm(*FormSet, *Form, Request);
    case SCOPE_FORMSET: return ApplyToFormSet(*FormSet, Request);
    case SCOPE_SYSTEM: return ApplyToSystem(Request);
    default: return EFI_UNSUPPORTED;
  }
}

EFI_STATUS QuestionDefaultGet(FORMSET_RECORD& FormSet, FORM_RECORD& Form, STATEMENT_RECORD& Question,
                              EFI_DEFAULT_ID DefaultId) {
  if (Question.QuestionId == 0) {
    return EFI_NOT_FOUND;
  }
  if (const EFI_STATUS Status = TakeDriverDefault(FormSet, Question, DefaultId); Status != EFI_NOT_FOUND) {
    return Status;
  }
  if (const auto* Default = Question.Defaults.Find([=](const auto& Entry) { return Entry.DefaultId == DefaultId; })) {
    return TakeDefaultRecord(FormSet, Form, Question, *Default);
  }
  switch (Question.Operand) {
    case EFI_IFR_ONE_OF_OP: return DefaultOneOf(FormSet, Question, DefaultId);
    case EFI_IFR_CHECKBOX_OP: return DefaultCheckBox(Question, DefaultId);
    case EFI_IFR_NUMERIC_OP: return DefaultNumeric(Question);
    case EFI_IFR_ORDERED_LIST_OP: return DefaultOrderedList(Question);
    default: return EFI_NOT_FOUND;
  }
}

std::optional<EFI_BROWSER_ACTION> DefaultIdToAction(EFI_DEFAULT_ID DefaultId) {
  for (const DEFAULT_CLASS& Class : DEFAULT_CLASSES) {
    if (DefaultId >= Class.FirstId && DefaultId <= Class.LastId) {
      return Class.FirstAction + DefaultId - Class.FirstId;
    }
  }
  return std::nullopt;
}

}  // namespace Lorimel
