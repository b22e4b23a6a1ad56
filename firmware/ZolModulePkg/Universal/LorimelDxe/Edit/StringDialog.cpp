// The pop-up with one line in which a string or a password is typed.
#include "LorimelDxe/Browser/Texts.h"
#include "LorimelDxe/Display/Colors.h"
#include "LorimelDxe/Display/PopUp.h"
#include "LorimelDxe/Display/Print.h"
#include "LorimelDxe/Display/TextLines.h"
#include "LorimelDxe/Edit/Dialogs.h"

namespace Lorimel {
namespace {

constexpr UINTN ENTRY_LINE = 2;

class LineEditor {
 public:
  LineEditor(const STATEMENT_RECORD& Question, CHAR16* Text, const POP_UP_PLACE& Field)
      : Question{Question}, Text{Text}, Field{Field} {}

  // False after Esc.
  bool Run() {
    if (Length != 0) {
      Draw();
    }
    for (;;) {
      ConsoleSetAttribute(PLAIN_ATTRIBUTE);
      ConsoleMoveCursor(Field.Column + CellsLeft(Caret, HiddenLength()), Field.Row);
      const EFI_INPUT_KEY Key = KeyStrokeWait();
      if (Key.UnicodeChar == CHAR_CARRIAGE_RETURN || Key.ScanCode == SCAN_ESC) {
        return Key.ScanCode != SCAN_ESC;
      }
      if (Key.UnicodeChar == CHAR_NULL) {
        MoveCaret(Key.ScanCode);
      } else {
        Type(Key.UnicodeChar);
        Draw();
      }
    }
  }

 private:
  void MoveCaret(UINT16 ScanCode) {
    if (ScanCode == SCAN_LEFT && Caret > 0) {
      --Caret;
    } else if (ScanCode == SCAN_RIGHT && Caret < Length) {
      ++Caret;
    }
  }

  void Type(CHAR16 Character) {
    if (Character == CHAR_BACKSPACE && Caret > 0) {
      std::copy(&Text[Caret], &Text[Length + 1], &Text[Caret - 1]);
      --Caret;
      --Length;
    } else if (Character != CHAR_BACKSPACE && Length < Question.RangeMax) {
      std::copy_backward(&Text[Caret], &Text[Length + 1], &Text[Length + 2]);
      Text[Caret++] = Character;
      ++Length;
    }
  }

  // A long text shows its tail.
  UINTN HiddenLength() const { return CellsLeft(Length, Field.Width); }

  void Draw() const {
    ClearScreenRows(Field.Column, Field.Column + Field.Width, Field.Row, Field.Row, TYPED_TEXT_ATTRIBUTE);
    if (Question.Operand == EFI_IFR_PASSWORD_OP) {
      ConsoleWriteRepeated(u'*', Length - HiddenLength());
    } else {
      ConsoleWriteString(&Text[HiddenLength()]);
    }
  }

  const STATEMENT_RECORD& Question;
  CHAR16* Text;
  POP_UP_PLACE Field;
  UINTN Length = StrLen(Text);
  UINTN Caret = Length;
};

}  // namespace

EFI_STATUS StringDialogRead(const MENU_OPTION_RECORD& Option, const CHAR16* Prompt, CHAR16* String) {
  const STATEMENT_RECORD& Question = *Option.Statement;
  POP_UP_PLACE Field = DrawPopUp(std::max(PaddedCellsOf(Prompt), Question.RangeMax + 1), u"", Prompt, u" ", u"");
  Field.Row += ENTRY_LINE;

  const ScopeExit RestoreCursor{
      [WasVisible = gST->ConOut->Mode->CursorVisible != 0] { ConsoleShowCursor(WasVisible); }};
  ConsoleShowCursor(true);
  if (!LineEditor{Question, String, Field}.Run()) {
    return EFI_DEVICE_ERROR;
  }
  if (StrLen(String) < Question.RangeMin) {
    PopUpNotice(gTextTooShort);
    return EFI_DEVICE_ERROR;
  }
  return EFI_SUCCESS;
}

}  // namespace Lorimel
