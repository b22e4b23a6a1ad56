// The text of each kind of value, and the way in which each kind is edited.
#include "LorimelDxe/Edit/OptionValue.h"

#include "LorimelDxe/Browser/Texts.h"
#include "LorimelDxe/Display/PopUp.h"
#include "LorimelDxe/Display/TextLines.h"
#include "LorimelDxe/Edit/Dialogs.h"
#include "LorimelDxe/Edit/QuestionEdit.h"
#include "LorimelDxe/Expression/Evaluate.h"
#include "LorimelDxe/FormSet/Strings.h"
#include "LorimelDxe/Values/Defaults.h"
#include "LorimelDxe/Values/Options.h"
#include "LorimelDxe/Values/Question.h"
#include "LorimelDxe/Values/ValueText.h"

namespace Lorimel {
namespace {

// One-of questions and ordered lists

// Appends the choice's text in brackets, each part narrow. When the pool runs out, Text becomes null and stays so, and
// the value is then not drawn.
constexpr CHAR16 MARK[] = {NARROW_CHAR, CHAR_NULL};

void AppendChoice(PoolString& Text, const ONE_OF_OPTION_RECORD& Choice, EFI_HII_HANDLE HiiHandle, bool First) {
  if (!Text && !First) {
    return;
  }
  const PoolString Name = BrowserStringGetOrNull(Choice.OptionText, HiiHandle);
  Text = Name ? PoolStringJoinOrNull({Text ? Text.get() : u"", MARK, u"<", MARK, Name.get(), MARK, u">"}) : nullptr;
}

// A repair that matches no option either is dropped, so the stored value stays as it is.
EFI_STATUS ReportMismatch(MENU_OPTION_RECORD& Option, QuestionEdit& Repair, bool RepairMatches) {
  PopUpNotice(gTextValueMismatch);
  if (!RepairMatches) {
    Option.IsBeyondRepair = true;
    return EFI_SUCCESS;
  }
  Repair.Write();
  return EFI_NOT_FOUND;
}

EFI_STATUS RepairOneOf(const BROWSER_SELECTION& Selection, MENU_OPTION_RECORD& Option) {
  STATEMENT_RECORD& Question = *Option.Statement;
  QuestionEdit Repair{Selection, Question};
  if (const ONE_OF_OPTION_RECORD* First = Question.Options.Find(OptionIsVisible)) {
    QuestionValueAssign(*Selection.ShownFormSet, Question, First->Value);
  }
  return ReportMismatch(Option, Repair, OptionForValueFind(Question, Question.HiiValue) != nullptr);
}

EFI_STATUS OneOfText(const BROWSER_SELECTION& Selection, MENU_OPTION_RECORD& Option, PoolString& Text) {
  const ONE_OF_OPTION_RECORD* Choice = OptionForValueFind(*Option.Statement, Option.Statement->HiiValue);
  if (Choice == nullptr) {
    return RepairOneOf(Selection, Option);
  }
  AppendChoice(Text, *Choice, Selection.HiiHandle, true);
  return EFI_SUCCESS;
}

bool ListMatchesOptions(const STATEMENT_RECORD& List) {
  for (UINTN Index = 0; ListElementGet(List, Index) != 0; ++Index) {
    if (OptionOfListElement(List, Index) == nullptr) {
      return false;
    }
  }
  return true;
}

// Appends the options that the list lacks, while it has room. This changes the question only, not its storage.
void CompleteList(STATEMENT_RECORD& List) {
  UINTN Length = ListLength(List);
  for (const ONE_OF_OPTION_RECORD& Choice : List.Options) {
    if (LastConditionResult(Choice.SuppressExpression) != ConditionSuppress &&
        !ListElementFind(List, Choice.Value.Number())) {
      ListElementSet(List, Length++, Choice.Value.Number());
    }
  }
  ListTruncate(List, Length);
}

EFI_STATUS RepairList(const BROWSER_SELECTION& Selection, MENU_OPTION_RECORD& Option) {
  STATEMENT_RECORD& List = *Option.Statement;
  QuestionEdit Repair{Selection, List};
  if (Repair.Refused()) {
    return EFI_OUT_OF_RESOURCES;
  }
  ListTruncate(List, 0);
  CompleteList(List);
  return ReportMismatch(Option, Repair, ListMatchesOptions(List));
}

EFI_STATUS OrderedListText(const BROWSER_SELECTION& Selection, MENU_OPTION_RECORD& Option, PoolString& Text) {
  STATEMENT_RECORD& List = *Option.Statement;
  CompleteList(List);
  if (!ListMatchesOptions(List)) {
    return RepairList(Selection, Option);
  }
  for (UINTN Index = 0; Index < ListLength(List); ++Index) {
    AppendChoice(Text, *OptionOfListElement(List, Index), Selection.HiiHandle, Index == 0);
    Text = Text ? PoolStringJoinOrNull({Text.get(), MARK, u"\r"}) : nullptr;
  }
  return EFI_SUCCESS;
}

EFI_STATUS ProcessChoices(BROWSER_SELECTION& Selection, MENU_OPTION_RECORD& Option, bool Selected, PoolString& Text) {
  STATEMENT_RECORD& Question = *Option.Statement;
  if (Question.Options.Empty() || (Question.HoldsList() && Question.MaxContainers == 0)) {
    return EFI_SUCCESS;
  }
  // An empty list shows its default. Without one it is completed in the order of its options below, but a default
  // that the pool had no room for leaves the list unshown.
  if (Question.HoldsList() && ListLength(Question) == 0) {
    if (const EFI_STATUS Status =
            QuestionDefaultGet(*Selection.ShownFormSet, *Selection.ShownForm, Question, EFI_HII_DEFAULT_CLASS_STANDARD);
        Status == EFI_OUT_OF_RESOURCES) {
      return Status;
    }
  }
  if (Selected) {
    return ChoicePopUpRun(Selection, Option);
  }
  return Question.HoldsList() ? OrderedListText(Selection, Option, Text) : OneOfText(Selection, Option, Text);
}

// The other kinds

// The three texts of a date or time start in the same column, and read as one when laid over each other.
PoolString DateTimeText(const STATEMENT_RECORD& Question, UINTN Part) {
  constexpr const CHAR16* LEADS[] = {u"[", u"    ", u"       "};
  return PoolFormat(u"%s%0*d%c", LEADS[Part], DateTimePartDigits(Question, Part), DateTimePartGet(Question, Part),
                    DateTimePartEnd(Question, Part));
}

// Null, and so not drawn, also when the pool has run out.
PoolString PlainValueText(const MENU_OPTION_RECORD& Option) {
  const STATEMENT_RECORD& Question = *Option.Statement;
  switch (Question.Operand) {
    case EFI_IFR_CHECKBOX_OP: return PoolStringOfOrNull(Question.HiiValue.Value.b != 0 ? u"[X]" : u"[ ]");
    case EFI_IFR_NUMERIC_OP: {
      const PoolString Number = NumericValueFormat(Question);
      return Number ? PoolStringJoinOrNull({u"[", Number.get(), u"]"}) : nullptr;
    }
    case EFI_IFR_DATE_OP:
    case EFI_IFR_TIME_OP: return DateTimeText(Question, Option.DateTimePart);
    case EFI_IFR_STRING_OP: return PoolStringOfOrNull(Question.Text()[0] != u'\0' ? Question.Text() : u"_");
    default: return nullptr;
  }
}

EFI_STATUS ToggleCheckBox(const BROWSER_SELECTION& Selection, STATEMENT_RECORD& Question) {
  QuestionEdit Edit{Selection, Question};
  Question.HiiValue.Value.b = Question.HiiValue.Value.b == 0 ? 1 : 0;
  return Edit.Commit();
}

EFI_STATUS EditString(const BROWSER_SELECTION& Selection, const MENU_OPTION_RECORD& Option) {
  STATEMENT_RECORD& Question = *Option.Statement;
  const PoolString Text = PoolStringNewOrNull(Question.RangeMax);
  if (Text == nullptr) {
    return EFI_OUT_OF_RESOURCES;
  }
  StrCopy(Text.get(), Question.Text());
  RETURN_IF_ERROR(StringDialogRead(Option, gTextEnterData, Text.get()));

  QuestionEdit Edit{Selection, Question};
  Edit.SetText(Text.get());
  return Edit.Commit();
}

EFI_STATUS EditPlainValue(BROWSER_SELECTION& Selection, MENU_OPTION_RECORD& Option) {
  switch (Option.Statement->Operand) {
    case EFI_IFR_CHECKBOX_OP: return ToggleCheckBox(Selection, *Option.Statement);
    case EFI_IFR_NUMERIC_OP:
    case EFI_IFR_DATE_OP:
    case EFI_IFR_TIME_OP: return NumericFieldEdit(Selection, Option);
    case EFI_IFR_STRING_OP: return EditString(Selection, Option);
    case EFI_IFR_PASSWORD_OP: return PasswordEdit(Selection, Option);
    default: return EFI_SUCCESS;
  }
}

INT64 SignExtended(const BROWSER_VALUE& Value) {
  switch (Value.Type) {
    case EFI_IFR_TYPE_NUM_SIZE_8: return static_cast<INT8>(Value.Number());
    case EFI_IFR_TYPE_NUM_SIZE_16: return static_cast<INT16>(Value.Number());
    case EFI_IFR_TYPE_NUM_SIZE_32: return static_cast<INT32>(Value.Number());
    default: return static_cast<INT64>(Value.Number());
  }
}

}  // namespace

EFI_STATUS OptionValueProcess(BROWSER_SELECTION& Selection, MENU_OPTION_RECORD& Option, bool Selected,
                              PoolString& OptionString) {
  OptionString = nullptr;
  if (Option.Statement->Operand == EFI_IFR_ONE_OF_OP || Option.Statement->HoldsList()) {
    return ProcessChoices(Selection, Option, Selected, OptionString);
  }
  if (Selected) {
    return EditPlainValue(Selection, Option);
  }
  OptionString = PlainValueText(Option);
  return EFI_SUCCESS;
}

EFI_STATUS ActionConfigSend(const BROWSER_SELECTION& Selection, const STATEMENT_RECORD& Question) {
  const FORMSET_RECORD& FormSet = *Selection.ShownFormSet;
  if (Question.QuestionConfig == 0) {
    return EFI_SUCCESS;
  }
  PoolString Configuration;
  RETURN_IF_ERROR(BrowserStringRead(Question.QuestionConfig, FormSet.PackageListHandle, Configuration));
  return FormSet.DriverAccess != nullptr ? DriverRouteConfig(FormSet, Configuration.get()) : EFI_UNSUPPORTED;
}

PoolString NumericValueFormat(const STATEMENT_RECORD& Question) {
  const BROWSER_VALUE& Value = Question.HiiValue;
  switch (Question.OpcodeFlags & EFI_IFR_DISPLAY) {
    case EFI_IFR_DISPLAY_INT_DEC: return PoolStringOfOrNull(DecimalTextOf(SignExtended(Value), true).data());
    case EFI_IFR_DISPLAY_UINT_DEC: return PoolStringOfOrNull(DecimalTextOf(Value.Number(), false).data());
    case EFI_IFR_DISPLAY_UINT_HEX: return PoolFormat(u"%lx", Value.Number());
    default: return PoolStringNewOrNull(0);
  }
}

UINT16 DateTimePartGet(const STATEMENT_RECORD& Question, UINTN Part) {
  const EFI_HII_DATE Date = Question.HiiValue.Value.date;
  const EFI_HII_TIME Time = Question.HiiValue.Value.time;
  const UINT16 DateParts[] = {Date.Month, Date.Day, Date.Year};
  const UINT16 TimeParts[] = {Time.Hour, Time.Minute, Time.Second};
  return Question.Operand == EFI_IFR_DATE_OP ? DateParts[Part] : TimeParts[Part];
}

CHAR16 DateTimePartEnd(const STATEMENT_RECORD& Question, UINTN Part) {
  return (Question.Operand == EFI_IFR_DATE_OP ? u"//]" : u"::]")[Part];
}

UINTN DateTimePartDigits(const STATEMENT_RECORD& Question, UINTN Part) {
  return Question.Operand == EFI_IFR_DATE_OP && Part == LAST_DATE_TIME_PART ? 4 : 2;
}

}  // namespace Lorimel
