// Drawing message boxes and taking their answers.
#include "LorimelDxe/Display/PopUp.h"

#include "LorimelDxe/Browser/Selection.h"
#include "LorimelDxe/Browser/Texts.h"
#include "LorimelDxe/Display/Colors.h"
#include "LorimelDxe/Display/Print.h"
#include "LorimelDxe/Display/TextLines.h"
#include "LorimelDxe/Menu/Refresh.h"

#include <optional>

namespace Lorimel {
namespace {

bool IsInputField(const CHAR16* Line) {
  return Line[0] == u' ';
}

// Lines are centred on the rectangle, not on their box.
bool DrawPopUpLine(const CHAR16* Line, UINTN LeftColumn, UINTN RightColumn, UINTN Row) {
  ClearScreenRows(LeftColumn, RightColumn, Row, Row, IsInputField(Line) ? PLAIN_ATTRIBUTE : POP_UP_ATTRIBUTE);
  return ConsoleWriteStringAt(CenteredColumn(PaddedCellsOf(Line)) + 1, Row, Line);
}

// Input is zeroed and keeps its terminator. A long text shows its tail.
EFI_STATUS ReadInputLine(std::span<CHAR16> Input, const POP_UP_PLACE& Field) {
  for (UINTN Length = 0;;) {
    const EFI_INPUT_KEY Key = KeyStrokeWait();
    if (Key.UnicodeChar == CHAR_CARRIAGE_RETURN) {
      return EFI_SUCCESS;
    }
    if (Key.UnicodeChar == CHAR_NULL) {
      if (Key.ScanCode == SCAN_ESC) {
        return EFI_DEVICE_ERROR;
      }
      continue;
    }
    if (Key.UnicodeChar == CHAR_BACKSPACE) {
      Length = CellsLeft(Length, 1);
      Input[Length] = CHAR_NULL;
    } else if (Length + 1 < Input.size()) {
      Input[Length++] = Key.UnicodeChar;
    }
    ClearScreenRows(Field.Column, Field.Column + Field.Width, Field.Row, Field.Row, POP_UP_ATTRIBUTE);
    ConsoleWriteString(&Input[CellsLeft(Length, Field.Width)]);
  }
}

// Nothing when the box could not be written.
std::optional<EFI_INPUT_KEY> AskForKey(PopUpLines Lines) {
  EFI_INPUT_KEY Key{};
  if (EFI_ERROR(PopUpDialog(true, {}, &Key, Lines))) {
    return std::nullopt;
  }
  return Key;
}

bool IsAnswer(const EFI_INPUT_KEY& Key, const CHAR16* Word) {
  return CharUpcase(Key.UnicodeChar) == CharUpcase(Word[0]);
}

}  // namespace

POP_UP_PLACE DrawPopUpFrom(UINTN Width, PopUpLines Lines) {
  Width = std::min(Width, ScreenWidth() - 2);
  const UINTN Left = CenteredColumn(Width + 2) + 1;
  const UINTN Right = Left + Width + 1;
  const UINTN FirstRow = gScreenArea.TopRow + CellsLeft(ScreenHeight(), Lines.size() + 2) / 2;

  UINTN Row = FirstRow;
  bool Complete = true;
  for (const CHAR16* Line : Lines) {
    Complete &= DrawPopUpLine(Line, Left, Right, Row++);
  }
  ConsoleSetAttribute(POP_UP_ATTRIBUTE);
  DrawBox(Left, Right, FirstRow - 1, Row);
  return {Left + 1, FirstRow, Width - 1, Complete};
}

EFI_STATUS PopUpDialog(bool TakeFirstKey, std::span<CHAR16> InputBuffer, EFI_INPUT_KEY* Key, PopUpLines Lines) {
  if (TakeFirstKey ? Key == nullptr : InputBuffer.empty()) {
    return EFI_INVALID_PARAMETER;
  }
  const AttributeGuard Attribute;
  ConsoleShowCursor(false);
  const ScopeExit ShowCursor{[] { ConsoleShowCursor(true); }};

  UINTN Widest = 1;
  UINTN InputLine = 0;
  for (UINTN Index = 0; const CHAR16* Line : Lines) {
    Widest = std::max(Widest, PaddedCellsOf(Line));
    InputLine = IsInputField(Line) ? Index : InputLine;
    ++Index;
  }
  POP_UP_PLACE Place = DrawPopUpFrom(Widest, Lines);
  if (!Place.Complete) {
    return EFI_OUT_OF_RESOURCES;
  }

  if (TakeFirstKey) {
    *Key = KeyStrokeWait();
    return EFI_SUCCESS;
  }
  std::ranges::fill(InputBuffer, CHAR_NULL);
  Place.Row += InputLine;
  return ReadInputLine(InputBuffer, Place);
}

void PopUpNotice(const CHAR16* Text, const CHAR16* Heading) {
  for (;;) {
    const std::optional<EFI_INPUT_KEY> Key = AskForKey({Heading, Text, gTextPressEnter, gTextEmpty});
    if (!Key || Key->UnicodeChar == CHAR_CARRIAGE_RETURN) {
      return;
    }
  }
}

Answer PopUpAskYesNo(const CHAR16* Question, const CHAR16* Choices, bool MayCancel) {
  EFI_INPUT_KEY Key{};
  gST->ConIn->ReadKeyStroke(gST->ConIn, &Key);
  for (;;) {
    const std::optional<EFI_INPUT_KEY> Asked = AskForKey({gTextEmpty, Question, Choices, gTextEmpty});
    if (!Asked) {
      return Answer::Unasked;
    }
    Key = *Asked;
    if (MayCancel && Key.ScanCode == SCAN_ESC) {
      return Answer::Cancel;
    }
    if (IsAnswer(Key, gTextYes)) {
      return Answer::Yes;
    }
    if (IsAnswer(Key, gTextNo)) {
      return Answer::No;
    }
  }
}

EFI_INPUT_KEY KeyStrokeWait() {
  EFI_INPUT_KEY Key{};
  do {
    WaitForEventOrTimer(gST->ConIn->WaitForKey, 0, 0);
  } while (EFI_ERROR(gST->ConIn->ReadKeyStroke(gST->ConIn, &Key)));
  return Key;
}

}  // namespace Lorimel
