// The pop-up in which an option of a one-of question is picked, or the entries of an ordered list are moved.
#include "LorimelDxe/Display/Colors.h"
#include "LorimelDxe/Display/Frame.h"
#include "LorimelDxe/Display/PopUp.h"
#include "LorimelDxe/Display/Print.h"
#include "LorimelDxe/Edit/Dialogs.h"
#include "LorimelDxe/Edit/QuestionEdit.h"
#include "LorimelDxe/FormSet/Strings.h"
#include "LorimelDxe/Values/Options.h"
#include "LorimelDxe/Values/Question.h"

namespace Lorimel {
namespace {

// What the box has inside beyond its longest text, and how far from its left edge the texts start.
constexpr UINTN TEXT_PADDING = 5;
constexpr UINTN TEXT_INDENT = 2;

using Choices = PoolVector<ONE_OF_OPTION_RECORD*>;

EFI_STATUS AddChoice(Choices& Shown, ONE_OF_OPTION_RECORD* Choice) {
  return std::ranges::count(Shown, Choice) != 0 || Shown.Append(Choice) ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

// The visible options of a one-of question, or those of a list's elements in the list's order.
EFI_STATUS CollectChoices(const STATEMENT_RECORD& Question, Choices& Shown) {
  if (!Question.HoldsList()) {
    for (ONE_OF_OPTION_RECORD& Choice : Question.Options) {
      if (OptionIsVisible(Choice)) {
        RETURN_IF_ERROR(AddChoice(Shown, &Choice));
      }
    }
    return EFI_SUCCESS;
  }
  for (UINTN Index = 0; Index < ListLength(Question); ++Index) {
    ONE_OF_OPTION_RECORD* Choice = OptionOfListElement(Question, Index);
    if (Choice == nullptr) {
      return EFI_NOT_FOUND;
    }
    RETURN_IF_ERROR(AddChoice(Shown, Choice));
  }
  return EFI_SUCCESS;
}

void MoveToHead(STATEMENT_RECORD& Question, const Choices& Shown) {
  for (UINTN Index = Shown.size(); Index-- > 0;) {
    ListRemoveEntry(&Shown[Index]->ListLinks);
    ListInsertHead(&Question.Options.Head, &Shown[Index]->ListLinks);
  }
}

// Takes back the moves of a cancelled ordered list. It needs no pool, so it cannot stop half-way; an option named by
// more than one element moves only for the first.
void MoveElementsToTail(STATEMENT_RECORD& List) {
  for (UINTN Index = 0; Index < ListLength(List); ++Index) {
    ONE_OF_OPTION_RECORD* Choice = OptionOfListElement(List, Index);
    bool Named = false;
    for (UINTN Earlier = 0; Earlier < Index && !Named; ++Earlier) {
      Named = OptionOfListElement(List, Earlier) == Choice;
    }
    if (Choice != nullptr && !Named) {
      ListRemoveEntry(&Choice->ListLinks);
      List.Options.Append(*Choice);
    }
  }
}

class PickList {
 public:
  PickList(const MENU_OPTION_RECORD& Option, Choices& Shown) : Option{Option}, Shown{Shown} {
    UINTN Longest = 0;
    for (UINTN Index = 0; Index < Shown.size(); ++Index) {
      const PoolString Text = TextOf(Index);
      Longest = std::max(Longest, Text ? StrLen(Text.get()) : 0);
      if (ValuesEqual(Shown[Index]->Value, Option.Statement->HiiValue)) {
        Current = Index;
      }
    }
    Width = std::min(Longest + TEXT_PADDING, ScreenWidth() - 2);
    Left = CenteredColumn(Width + 2);

    // The box, with its two borders, stands in the middle between the title and the footer.
    Top = gScreenArea.TopRow + TITLE_BOX_ROWS;
    const UINTN Room = std::max<UINTN>(CellsLeft(FooterTopRow(), Top + 2), 1);
    Rows = std::min(Room, Shown.size());
    Top += (Room - Rows) / 2;
  }

  // The option that is highlighted at Enter; null after Esc.
  const ONE_OF_OPTION_RECORD* Run() {
    const AttributeGuard Attribute;
    for (;;) {
      FirstInView = std::clamp(FirstInView, CellsLeft(Current + 1, Rows), Current);
      Draw();
      const EFI_INPUT_KEY Key = KeyStrokeWait();
      if (Key.UnicodeChar == CHAR_CARRIAGE_RETURN || Key.ScanCode == SCAN_ESC) {
        return Key.ScanCode != SCAN_ESC ? Shown[Current] : nullptr;
      }
      Move(Key);
    }
  }

  // Whether an entry of an ordered list has changed places.
  [[nodiscard]] bool Moved() const { return IsMoved; }

 private:
  // In an ordered list '+' and '-' take the entry along.
  void Move(const EFI_INPUT_KEY& Key) {
    const CHAR16 Carry = Option.Statement->HoldsList() ? Key.UnicodeChar : CHAR_NULL;
    const UINTN Former = Current;
    if ((Key.ScanCode == SCAN_UP || Carry == u'+') && Current > 0) {
      --Current;
    } else if ((Key.ScanCode == SCAN_DOWN || Carry == u'-') && Current + 1 < Shown.size()) {
      ++Current;
    }
    if (Carry != CHAR_NULL && Current != Former) {
      ListSwapEntries(&Shown[Former]->ListLinks, &Shown[Current]->ListLinks);
      std::swap(Shown[Former], Shown[Current]);
      IsMoved = true;
    }
  }

  // Null when the pool has run out.
  PoolString TextOf(UINTN Index) const { return BrowserStringGetOrNull(Shown[Index]->OptionText, Option.HiiHandle); }

  // A choice whose text cannot be had for lack of pool is left blank; a text cut short loses its dots the same way.
  void DrawChoice(UINTN Index, UINTN Row) const {
    PoolString Text = TextOf(Index);
    if (Text == nullptr) {
      return;
    }
    if (StrLen(Text.get()) >= Width) {
      Text[CellsLeft(Width, TEXT_PADDING)] = CHAR_NULL;
      if (PoolString Cut = PoolStringJoinOrNull({Text.get(), u"..."})) {
        Text = std::move(Cut);
      }
    }
    ConsoleSetAttribute(Index == Current ? POP_UP_CHOICE_ATTRIBUTE : POP_UP_ATTRIBUTE);
    ConsoleWriteStringAt(Left + TEXT_INDENT, Row, Text.get());
  }

  void Draw() const {
    const UINTN Right = Left + Width + 2;
    const UINTN Bottom = Top + Rows + 1;
    ClearScreenRows(Left, Right, Top + 1, Bottom - 1, POP_UP_ATTRIBUTE);
    DrawBox(Left, Right, Top, Bottom);
    if (FirstInView > 0) {
      ConsoleWriteCharAt((Left + Right) / 2, Top, GEOMETRICSHAPE_UP_TRIANGLE);
    }
    if (FirstInView + Rows < Shown.size()) {
      ConsoleWriteCharAt((Left + Right) / 2, Bottom, GEOMETRICSHAPE_DOWN_TRIANGLE);
    }
    for (UINTN Line = 0; Line < Rows; ++Line) {
      DrawChoice(FirstInView + Line, Top + 1 + Line);
    }
  }

  const MENU_OPTION_RECORD& Option;
  Choices& Shown;
  UINTN Current = 0;
  UINTN FirstInView = 0;
  bool IsMoved = false;

  // The top left corner of the box, and its size inside the borders.
  UINTN Left = 0;
  UINTN Top = 0;
  UINTN Width = 0;
  UINTN Rows = 0;
};

}  // namespace

EFI_STATUS ChoicePopUpRun(BROWSER_SELECTION& Selection, const MENU_OPTION_RECORD& Option) {
  STATEMENT_RECORD& Question = *Option.Statement;
  Choices Shown;
  RETURN_IF_ERROR(CollectChoices(Question, Shown));
  if (Shown.empty()) {
    return EFI_DEVICE_ERROR;
  }
  MoveToHead(Question, Shown);

  PickList List{Option, Shown};
  const ONE_OF_OPTION_RECORD* Picked = List.Run();
  if (Picked == nullptr) {
    if (Question.HoldsList()) {
      MoveElementsToTail(Question);
    }
    return EFI_DEVICE_ERROR;
  }
  QuestionEdit Edit{Selection, Question};
  if (Edit.Refused()) {
    return EFI_OUT_OF_RESOURCES;
  }
  // A list that the user has left as it was keeps the order that is stored, with any repeats.
  if (Question.HoldsList()) {
    if (List.Moved()) {
      ListTakeOptionOrder(Question);
    }
  } else {
    RETURN_IF_ERROR(QuestionValueAssign(*Selection.ShownFormSet, Question, Picked->Value));
  }
  return Edit.Commit();
}

}  // namespace Lorimel
