// Typing or stepping a number, or a part of a date or time, in its place in the menu.
#include "LorimelDxe/Display/Colors.h"
#include "LorimelDxe/Display/PopUp.h"
#include "LorimelDxe/Display/Print.h"
#include "LorimelDxe/Display/StatusBar.h"
#include "LorimelDxe/Display/TextLines.h"
#include "LorimelDxe/Edit/Dialogs.h"
#include "LorimelDxe/Edit/OptionValue.h"
#include "LorimelDxe/Edit/QuestionEdit.h"

#include <Library/CalendarLib.h>

namespace Lorimel {
namespace {

enum DATE_PART : UINTN { MONTH, DAY, YEAR };
enum TIME_PART : UINTN { HOUR, MINUTE, SECOND };

constexpr UINT64 DECIMAL = 10;
constexpr UINT64 HEXADECIMAL = 16;

// The limits and the value of a field are compared unsigned. A signed number is first shifted by half its range, its
// bias, so that the order of the shifted numbers is that of the signed ones.
struct FIELD_RULES {
  UINT64 Minimum;
  UINT64 Maximum;
  UINT64 Step = 1;
  UINT64 Base = DECIMAL;
  UINTN Digits = 0;
  UINT64 Bias = 0;
  UINT64 Largest = MAX_UINT64;

  [[nodiscard]] UINT64 Shifted(UINT64 Number) const { return (Number & Largest) ^ Bias; }
  [[nodiscard]] UINT64 Unshifted(UINT64 Value) const { return (Value ^ Bias) & Largest; }
};

UINT8 LastDayOf(EFI_HII_DATE Date) {
  return DaysInMonth(Date.Year, Date.Month);
}

// Shown signed, a range that begins below zero is signed, and its maximum is what it says. Many forms show numbers
// signed but mean their ranges unsigned, from 0 to the largest value or to a maximum of 0, which means none.
FIELD_RULES NumberRules(const STATEMENT_RECORD& Question) {
  const UINT64 Largest = MAX_UINT64 >> (64 - 8 * Question.StoreWidth);
  const UINT8 Display = Question.OpcodeFlags & EFI_IFR_DISPLAY;
  const UINT64 SignBit = (Largest >> 1) + 1;
  const bool IsSigned = Display == EFI_IFR_DISPLAY_INT_DEC && (Question.RangeMin & SignBit) != 0 &&
                        ((Question.RangeMin & Largest) ^ SignBit) <= ((Question.RangeMax & Largest) ^ SignBit);
  FIELD_RULES Rules{.Step = Question.RangeStep,
                    .Base = Display == EFI_IFR_DISPLAY_UINT_HEX ? HEXADECIMAL : DECIMAL,
                    .Digits = IsSigned ? 1U : 0U,
                    .Bias = IsSigned ? SignBit : 0,
                    .Largest = Largest};
  Rules.Minimum = Rules.Shifted(Question.RangeMin);
  Rules.Maximum = IsSigned || Question.RangeMax != 0 ? Rules.Shifted(Question.RangeMax) : Largest;
  for (UINT64 Rest = Largest; Rest != 0; Rest /= Rules.Base) {
    ++Rules.Digits;
  }
  return Rules;
}

FIELD_RULES DateTimeRules(const STATEMENT_RECORD& Question, UINTN Part) {
  const FIELD_RULES DateRules[] = {{1, 12}, {1, LastDayOf(Question.HiiValue.Value.date)}, {1, MAX_UINT16}};
  const FIELD_RULES TimeRules[] = {{0, 23}, {0, 59}, {0, 59}};
  FIELD_RULES Rules = Question.Operand == EFI_IFR_DATE_OP ? DateRules[Part] : TimeRules[Part];
  Rules.Digits = DateTimePartDigits(Question, Part);
  return Rules;
}

void StoreValue(STATEMENT_RECORD& Question, UINTN Part, UINT64 Number) {
  EFI_IFR_TYPE_VALUE& Value = Question.HiiValue.Value;
  const auto Small = static_cast<UINT8>(Number);
  if (Question.Operand == EFI_IFR_NUMERIC_OP) {
    Value.u64 = Number;
  } else if (Question.Operand == EFI_IFR_TIME_OP) {
    (Part == HOUR ? Value.time.Hour : Part == MINUTE ? Value.time.Minute : Value.time.Second) = Small;
  } else if (Part == YEAR) {
    Value.date.Year = static_cast<UINT16>(Number);
  } else {
    (Part == MONTH ? Value.date.Month : Value.date.Day) = Small;
  }
}

// A step stops at the limit, and from there goes round to the other one.
UINT64 StepUp(UINT64 Value, const FIELD_RULES& Rules) {
  return Value >= Rules.Maximum ? Rules.Minimum : Value + std::min(Rules.Step, Rules.Maximum - Value);
}

UINT64 StepDown(UINT64 Value, const FIELD_RULES& Rules) {
  return Value <= Rules.Minimum ? Rules.Maximum : Value - std::min(Rules.Step, Value - Rules.Minimum);
}

// The keys '+' and '-' count as Right and Left, but for the sign that begins a typed number.
EFI_INPUT_KEY NextFieldKey(bool TakesSign) {
  const EFI_INPUT_KEY Key = KeyStrokeWait();
  switch (Key.UnicodeChar) {
    case u'+': return {.ScanCode = SCAN_RIGHT};
    case u'-': return TakesSign ? Key : EFI_INPUT_KEY{.ScanCode = SCAN_LEFT};
    default: return Key;
  }
}

bool EndsEntry(const EFI_INPUT_KEY& Key) {
  return Key.UnicodeChar == CHAR_CARRIAGE_RETURN || Key.ScanCode == SCAN_UP || Key.ScanCode == SCAN_DOWN ||
         Key.ScanCode == SCAN_LEFT || Key.ScanCode == SCAN_RIGHT;
}

class NumericField {
 public:
  NumericField(BROWSER_SELECTION& Selection, MENU_OPTION_RECORD& Option) : Selection{Selection}, Option{Option} {}

  EFI_STATUS Run() {
    EFI_INPUT_KEY Key{.ScanCode = std::exchange(gPendingArrowKey, SCAN_NULL)};
    const bool IsStepped = Key.ScanCode != SCAN_NULL;
    if (!IsStepped) {
      DrawEmptyField();
      Key = NextFieldKey(TakesSign());
    }
    for (; Key.ScanCode != SCAN_ESC; Key = NextFieldKey(!IsStepped && TakesSign())) {
      if (IsStepped) {
        Step(Key.ScanCode);
      } else {
        Type(Key.UnicodeChar);
      }
      if (EndsEntry(Key)) {
        InputErrorShow(Value < Rules.Minimum);
        if (Value >= Rules.Minimum) {
          return Commit();
        }
      }
    }
    return EFI_DEVICE_ERROR;
  }

 private:
  void DrawEmptyField() const {
    ConsoleSetAttribute(HighlightAttribute());
    ConsoleMoveCursor(Option.OptionColumn, Option.ScreenRow);
    if (Part == 0) {
      ConsoleWriteChar(u'[');
    }
    ConsoleWriteRepeated(u' ', Rules.Digits);
    ConsoleWriteChar(IsDateOrTime ? DateTimePartEnd(Question, Part) : u']');
  }

  void DrawDigit(CHAR16 Character) const {
    ConsoleSetAttribute(HighlightAttribute());
    ConsoleWriteCharAt(Option.OptionColumn + (Part == 0 ? 1 : 0) + Typed, Option.ScreenRow, Character);
  }

  void DrawValue() const {
    PoolString Text;
    MenuOptionValueText(Selection, Option, Text);
    if (!IsDateOrTime) {
      ClearScreenRows(Option.OptionColumn, Option.OptionColumn + gOptionWidth, Option.ScreenRow, Option.ScreenRow,
                      FieldAttribute());
    }
    ConsoleSetAttribute(HighlightAttribute());
    ConsoleWriteStringAt(Option.OptionColumn, Option.ScreenRow, Text.get());
  }

  void Step(UINT16 ScanCode) {
    if (Rules.Step != 0 && (ScanCode == SCAN_LEFT || ScanCode == SCAN_RIGHT)) {
      Value = ScanCode == SCAN_LEFT ? StepDown(Value, Rules) : StepUp(Value, Rules);
      StoreValue(Question, Part, Rules.Unshifted(Value));
      DrawValue();
    }
  }

  bool TakesSign() const { return Rules.Bias != 0 && Typed == 0; }

  void Type(CHAR16 Character) {
    if (Character == CHAR_BACKSPACE) {
      TakeBackDigit();
    } else if (Character == u'-') {
      IsNegative = true;
      Value = Rules.Bias;
      DrawDigit(Character);
      ++Typed;
    } else if (Rules.Base == HEXADECIMAL ? CharIsHexDigit(Character) : CharIsDecimalDigit(Character)) {
      AppendDigit(Character);
    } else if (Character != CHAR_NULL && Character != CHAR_CARRIAGE_RETURN) {
      InputErrorShow(true);
    }
  }

  // The digits count away from the bias, up or, after a sign, down. The first digit, even a refused one, replaces the
  // value that the question had.
  void AppendDigit(CHAR16 Character) {
    if (Typed == Rules.Digits) {
      return;
    }
    const UINT64 Magnitude = Typed != 0 ? Distance() : 0;
    Value = Typed != 0 ? Value : Rules.Bias;
    const UINT64 Limit = IsNegative ? Rules.Bias - std::min(Rules.Minimum, Rules.Bias)
                                    : Rules.Maximum - std::min(Rules.Maximum, Rules.Bias);
    const UINT64 Digit = InternalHexCharToUintn(Character);
    const bool Fits = Digit <= Limit && Magnitude <= (Limit - Digit) / Rules.Base;
    InputErrorShow(!Fits);
    if (Fits) {
      Move(Magnitude * Rules.Base + Digit);
      DrawDigit(Character);
      ++Typed;
    }
  }

  void TakeBackDigit() {
    if (Typed != 0) {
      --Typed;
      IsNegative &= Typed != 0;
      Move(Distance() / Rules.Base);
      InputErrorShow(false);
      DrawDigit(u' ');
    }
  }

  UINT64 Distance() const { return IsNegative ? Rules.Bias - Value : Value - Rules.Bias; }
  void Move(UINT64 Magnitude) { Value = IsNegative ? Rules.Bias - Magnitude : Rules.Bias + Magnitude; }

  EFI_STATUS Commit() {
    StoreValue(Question, Part, Rules.Unshifted(Value));
    DateDayClamp(Question, Part);
    return Edit.Commit();
  }

  BROWSER_SELECTION& Selection;
  MENU_OPTION_RECORD& Option;
  STATEMENT_RECORD& Question = *Option.Statement;
  const UINTN Part = Option.DateTimePart;
  const bool IsDateOrTime = Question.IsDateOrTime();
  const FIELD_RULES Rules = IsDateOrTime ? DateTimeRules(Question, Part) : NumberRules(Question);

  QuestionEdit Edit{Selection, Question};
  UINT64 Value = IsDateOrTime ? DateTimePartGet(Question, Part) : Rules.Shifted(Question.HiiValue.Number());
  UINTN Typed = 0;
  bool IsNegative = false;
};

}  // namespace

EFI_STATUS NumericFieldEdit(BROWSER_SELECTION& Selection, MENU_OPTION_RECORD& Option) {
  return NumericField{Selection, Option}.Run();
}

void DateDayClamp(STATEMENT_RECORD& Question, UINTN Part) {
  EFI_IFR_TYPE_VALUE& Value = Question.HiiValue.Value;
  if (Question.Operand == EFI_IFR_DATE_OP && Part != DAY && Value.date.Day > LastDayOf(Value.date)) {
    Value.date.Day = Part == MONTH ? LastDayOf(Value.date) : 1;
  }
}

}  // namespace Lorimel
