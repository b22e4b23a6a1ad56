// Building the options of a menu, measuring them and walking over them.
#include "LorimelDxe/Menu/Options.h"

#include "LorimelDxe/Display/Print.h"
#include "LorimelDxe/Display/TextLines.h"
#include "LorimelDxe/Edit/OptionValue.h"
#include "LorimelDxe/Expression/Evaluate.h"
#include "LorimelDxe/FormSet/Strings.h"

namespace Lorimel {
namespace {

constexpr UINT8 CLOCK_REFRESH_SECONDS = 1;

constexpr UINT8 DATE_SUPPRESS_FLAGS[] = {EFI_QF_DATE_MONTH_SUPPRESS, EFI_QF_DATE_DAY_SUPPRESS,
                                         EFI_QF_DATE_YEAR_SUPPRESS};
constexpr UINT8 TIME_SUPPRESS_FLAGS[] = {QF_TIME_HOUR_SUPPRESS, QF_TIME_MINUTE_SUPPRESS, QF_TIME_SECOND_SUPPRESS};

bool IsValueQuestion(const STATEMENT_RECORD& Statement) {
  return Statement.Operand == EFI_IFR_ONE_OF_OP || Statement.Operand == EFI_IFR_CHECKBOX_OP ||
         Statement.Operand == EFI_IFR_NUMERIC_OP || Statement.IsDateOrTime() || Statement.HoldsText() ||
         Statement.HoldsList();
}

bool IsGrayed(const FORM_RECORD& Form, const STATEMENT_RECORD& Statement) {
  return LastConditionResult(Statement.Expression) == ConditionGrayOut || Form.IsLocked || Statement.IsLocked ||
         (PcdTextStatementsGrayed && Statement.Operand == EFI_IFR_TEXT_OP);
}

bool UsesValueColumn(const STATEMENT_RECORD& Statement, EFI_HII_HANDLE HiiHandle) {
  if (Statement.Operand == EFI_IFR_TEXT_OP) {
    // A text that the pool has no room for is taken as empty.
    const PoolString Second = BrowserStringGetOrNull(Statement.TextTwo, HiiHandle);
    return Statement.TextTwo != 0 && Second && Second[0] != u'\0';
  }
  return IsValueQuestion(Statement) && Statement.Operand != EFI_IFR_PASSWORD_OP;
}

// Null when the pool has run out.
MENU_OPTION_RECORD* AppendOption(EFI_HII_HANDLE HiiHandle, const FORM_RECORD& Form, STATEMENT_RECORD& Statement,
                                 UINT16 OptionNumber, UINTN DateTimePart) {
  PoolString Prompt = BrowserStringGetOrNull(Statement.Prompt, HiiHandle);
  MENU_OPTION_RECORD* MenuOption = Prompt ? gMenuOptions.AppendNew() : nullptr;
  if (MenuOption == nullptr) {
    return nullptr;
  }
  MENU_OPTION_RECORD& Option = *MenuOption;
  Option.HiiHandle = HiiHandle;
  Option.Statement = &Statement;
  Option.OptionNumber = OptionNumber;
  Option.PromptText = std::move(Prompt);
  Option.DateTimePart = DateTimePart;
  Option.IsGrayed = IsGrayed(Form, Statement);
  Option.IsReadOnly = Statement.ValueExpr != nullptr || (Statement.HeaderFlags & EFI_IFR_FLAG_READ_ONLY) != 0;
  Option.IsValueQuestion = IsValueQuestion(Statement);
  MenuOptionGrow(Option, 1);
  return &Option;
}

bool EndsGroup(Direction Way, const MENU_OPTION_RECORD& Option) {
  return !Option.Statement->IsDateOrTime() || Option.DateTimePart == (Way == Direction::Up ? 0 : LAST_DATE_TIME_PART);
}

}  // namespace

void MenuStart() {
  ListInit(&gMenuOptions.Head);
}

void MenuOptionsFree() {
  for (MENU_OPTION_RECORD& Option : gMenuOptions) {
    PoolDeleter{}(&Option);
  }
  MenuStart();
}

MENU_OPTION_RECORD* MenuOptionAdd(EFI_HII_HANDLE HiiHandle, const FORM_RECORD& Form, STATEMENT_RECORD& Statement,
                                  UINT16 OptionNumber) {
  MENU_OPTION_RECORD* First = AppendOption(HiiHandle, Form, Statement, OptionNumber, 0);
  if (First == nullptr || !Statement.IsDateOrTime()) {
    if (First != nullptr) {
      MenuOptionGrow(*First, DisplayLinesOf(First->PromptText.get(), PromptWidthOf(Statement, HiiHandle)).size());
    }
    return First;
  }
  if (Statement.Storage == nullptr && Statement.RefreshInterval == 0) {
    Statement.RefreshInterval = CLOCK_REFRESH_SECONDS;
  }
  if (AppendOption(HiiHandle, Form, Statement, OptionNumber, 1) == nullptr) {
    return nullptr;
  }
  return AppendOption(HiiHandle, Form, Statement, OptionNumber, LAST_DATE_TIME_PART);
}

UINTN PromptWidthOf(const STATEMENT_RECORD& Statement, EFI_HII_HANDLE HiiHandle) {
  const UINTN Columns = UsesValueColumn(Statement, HiiHandle) ? gPromptWidth : gPromptWidth + gOptionWidth;
  const UINTN Indent = PROMPT_MARGIN + (Statement.UnderSubtitle ? SUBTITLE_INDENT : 0);
  return std::max<UINTN>(CellsLeft(Columns, Indent), 1);
}

EFI_STATUS MenuOptionValueText(BROWSER_SELECTION& Selection, MENU_OPTION_RECORD& Option, PoolString& Text,
                               bool CountIndent) {
  Text = nullptr;
  if (Option.IsBeyondRepair) {
    return EFI_SUCCESS;
  }
  if (EFI_ERROR(OptionValueProcess(Selection, Option, false, Text))) {
    Option.IsBeyondRepair = std::exchange(Option.WasRepaired, true);
    return EFI_NOT_FOUND;
  }
  if (Text && Option.Statement->IsDateOrTime()) {
    TrimDateTimeText(Option, Text.get(), CountIndent);
  }
  return Option.IsBeyondRepair ? EFI_NOT_FOUND : EFI_SUCCESS;
}

PoolString MenuOptionSecondText(const MENU_OPTION_RECORD& Option) {
  return Option.Statement->TextTwo != 0 ? BrowserStringGetOrNull(Option.Statement->TextTwo, Option.HiiHandle) : nullptr;
}

void MenuOptionGrow(MENU_OPTION_RECORD& Option, UINTN Rows) {
  if (EndsGroup(Direction::Down, Option)) {
    Option.LineCount = std::max(Option.LineCount, Rows);
  }
}

void MenuOptionCountValueLines(BROWSER_SELECTION& Selection, MENU_OPTION_RECORD& Option) {
  PoolString Text = MenuOptionSecondText(Option);
  // The first failure repairs the value.
  if (!Text && EFI_ERROR(MenuOptionValueText(Selection, Option, Text))) {
    MenuOptionValueText(Selection, Option, Text);
  }
  MenuOptionGrow(Option, DisplayLinesOf(Text.get(), gOptionWidth).size());
}

UINTN MenuOptionRows(BROWSER_SELECTION& Selection, MENU_OPTION_RECORD& Option) {
  if (Option.ScreenRow == 0) {
    MenuOptionCountValueLines(Selection, Option);
  }
  return Option.LineCount;
}

void TrimDateTimeText(MENU_OPTION_RECORD& Option, CHAR16* Text, bool CountIndent) {
  ASSERT(Text != nullptr, "MenuOption != ((void *) 0) && OptionString != ((void *) 0)");
  const UINTN Length = StrLen(Text);
  const CHAR16* Start = std::find_if(Text, Text + Length, [](CHAR16 Character) { return Character != u' '; });
  const UINTN Indent = Start - Text;
  CopyMem(Text, Start, StrSize(Start));
  if (CountIndent) {
    Option.OptionColumn += Indent;
  }

  const STATEMENT_RECORD& Question = *Option.Statement;
  const auto& Flags = Question.Operand == EFI_IFR_DATE_OP ? DATE_SUPPRESS_FLAGS : TIME_SUPPRESS_FLAGS;
  if (Question.IsDateOrTime() && (Question.OpcodeFlags & Flags[Option.DateTimePart]) != 0) {
    std::replace_if(Text, Text + Length - Indent, CharIsDecimalDigit, u' ');
  }
}

bool MenuOptionIsSelectable(const MENU_OPTION_RECORD& Option) {
  return Option.Statement->Operand != EFI_IFR_SUBTITLE_OP && !Option.IsGrayed && !Option.IsReadOnly;
}

MENU_OPTION_RECORD* NeighborOf(Direction Way, const MENU_OPTION_RECORD& Option) {
  return Way == Direction::Up ? gMenuOptions.Records().Before(Option) : gMenuOptions.After(Option);
}

// Distances are between first rows. So a step up passes the rows of the option reached, and a step down those of the
// option left.
std::optional<UINTN> StepToSelectable(BROWSER_SELECTION& Selection, Direction Way, MENU_OPTION_RECORD*& Option,
                                      UINTN Rows) {
  UINTN Distance = 0;
  MENU_OPTION_RECORD* LastPassed = Option;
  while (!MenuOptionIsSelectable(*Option)) {
    MENU_OPTION_RECORD* Next = NeighborOf(Way, *Option);
    if (Next == nullptr) {
      return std::nullopt;
    }
    MENU_OPTION_RECORD* Passed = Way == Direction::Up ? Next : Option;
    const UINTN Step = MenuOptionRows(Selection, *Passed);
    if (Distance + Step > Rows) {
      Option = LastPassed;
      break;
    }
    Distance += Step;
    LastPassed = Passed;
    Option = Next;
  }
  return Distance;
}

MENU_OPTION_RECORD& AlignDateTimeGroup(Direction Way, MENU_OPTION_RECORD& Option) {
  return EndsGroup(Way, Option) ? Option : AlignDateTimeGroup(Way, *NeighborOf(Way, Option));
}

}  // namespace Lorimel
