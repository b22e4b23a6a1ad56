// The width of a string on the screen, and the pop-up box.
#include <Library/ConsoleLib.h>
#include <Library/DebugLib.h>
#include <Library/MemoryAllocationLib.h>
#include <Library/ServiceTables.h>

namespace {

// The box keeps off the last row, where writing could scroll the screen.
constexpr UINTN ROWS_AROUND_LINES = 3;
constexpr UINTN FRAME_COLUMNS = 2;

// One more than its columns, so that the longest line has a blank to its right.
UINTN PaddedWidth(const CHAR16* Line) {
  return StringDisplayWidth(Line, false, 0, nullptr) / sizeof(CHAR16);
}

// Draws a box from the top down.
class BoxPainter {
 public:
  BoxPainter(UINTN Column, UINTN Row, UINTN InnerWidth)
      : Column{Column}, Row{Row}, InnerWidth{InnerWidth}, Line{PoolNewArray<CHAR16>(InnerWidth + FRAME_COLUMNS + 1)} {
    ASSERT(Line != nullptr);
  }

  void Border(CHAR16 Left, CHAR16 Right) {
    Frame(Left, BOXDRAW_HORIZONTAL, Right);
    ++Row;
  }

  void Text(const CHAR16* Text) {
    Frame(BOXDRAW_VERTICAL, u' ', BOXDRAW_VERTICAL);
    if (const UINTN Width = PaddedWidth(Text); Width <= InnerWidth) {
      Put(1 + (InnerWidth - Width) / 2, Text);
    } else if (const PoolString Cut = StrDuplicate(Text)) {
      UINTN End = StrLen(Text);
      StringDisplayWidth(Text, true, InnerWidth, &End);
      Cut[End] = u'\0';
      Put(1, Cut.get());
    }
    ++Row;
  }

 private:
  void Frame(CHAR16 Left, CHAR16 Fill, CHAR16 Right) {
    Line[0] = Left;
    std::fill_n(&Line[1], InnerWidth, Fill);
    Line[InnerWidth + 1] = Right;
    Put(0, Line.get());
  }

  void Put(UINTN Indent, const CHAR16* Text) const {
    gST->ConOut->SetCursorPosition(gST->ConOut, Column + Indent, Row);
    gST->ConOut->OutputString(gST->ConOut, Text);
  }

  UINTN Column;
  UINTN Row;
  UINTN InnerWidth;
  PoolString Line;
};

void DrawBox(std::span<const CHAR16* const> Lines, UINTN MaxLength) {
  UINTN Columns = 0;
  UINTN Rows = 0;
  if (EFI_ERROR(gST->ConOut->QueryMode(gST->ConOut, gST->ConOut->Mode->Mode, &Columns, &Rows))) {
    return;
  }
  Lines = Lines.first(std::min(Lines.size(), Rows - ROWS_AROUND_LINES));
  MaxLength = std::min(MaxLength, Columns - FRAME_COLUMNS);

  BoxPainter Box{(Columns - MaxLength - FRAME_COLUMNS) / 2, (Rows - Lines.size() - ROWS_AROUND_LINES) / 2, MaxLength};
  Box.Border(BOXDRAW_DOWN_RIGHT, BOXDRAW_DOWN_LEFT);
  for (const CHAR16* Line : Lines) {
    Box.Text(Line);
  }
  Box.Border(BOXDRAW_UP_RIGHT, BOXDRAW_UP_LEFT);
}

}  // namespace

UINTN StringDisplayWidth(const CHAR16* String, bool Limit, UINTN MaxWidth, UINTN* Position) {
  if (String == nullptr) {
    return 0;
  }

  UINTN Columns = 0;
  UINTN Step = 1;
  for (UINTN Index = 0; String[Index] != u'\0'; ++Index) {
    if (String[Index] == NARROW_CHAR || String[Index] == WIDE_CHAR) {
      Step = String[Index] == WIDE_CHAR ? 2 : 1;
      continue;
    }
    Columns += Step;
    if (Limit && Columns > MaxWidth) {
      *Position = Index;
      break;
    }
  }
  return (Limit ? Columns : Columns + 1) * sizeof(CHAR16);
}

void PopUpBox(UINTN Attribute, EFI_INPUT_KEY* Key, std::initializer_list<const CHAR16*> Lines) {
  const std::span Shown{Lines.begin(), std::ranges::find(Lines, nullptr)};
  UINTN MaxLength = 0;
  for (const CHAR16* Line : Shown) {
    MaxLength = std::max(MaxLength, PaddedWidth(Line));
  }
  ASSERT(!Shown.empty(), "NumberOfLines != 0");
  ASSERT(MaxLength != 0);

  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* Console = gST->ConOut;
  const EFI_SIMPLE_TEXT_OUTPUT_MODE Saved = *Console->Mode;
  Console->EnableCursor(Console, false);
  Console->SetAttribute(Console, Attribute);
  DrawBox(Shown, MaxLength);
  Console->EnableCursor(Console, Saved.CursorVisible);
  Console->SetCursorPosition(Console, Saved.CursorColumn, Saved.CursorRow);
  Console->SetAttribute(Console, Saved.Attribute);

  if (Key != nullptr) {
    UINTN Index = 0;
    gBS->WaitForEvent(1, &gST->ConIn->WaitForKey, &Index);
    gST->ConIn->ReadKeyStroke(gST->ConIn, Key);
  }
}
