// Writing texts, blank areas and boxes on the console.
#include "LorimelDxe/Display/Print.h"

#include "LorimelDxe/Browser/Selection.h"
#include "LorimelDxe/Display/TextLines.h"

namespace Lorimel {
namespace {

void SetGlyphWidth(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* Out, CHAR16 Marker) {
  const UINTN Narrow = Out->Mode->Attribute & ~EFI_WIDE_ATTRIBUTE;
  Out->SetAttribute(Out, Marker == WIDE_CHAR ? Narrow | EFI_WIDE_ATTRIBUTE : Narrow);
}

}  // namespace

UINTN WriteFormattedText(UINTN Column, UINTN Row, EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* Out, const CHAR16* Format,
                         PrintArguments Arguments) {
  // Without pool the text is not written; the next redraw has another try.
  const PoolString Buffer = PoolVFormat(Format, Arguments);
  if (!Buffer) {
    return 0;
  }
  if (Column != AT_CURSOR) {
    Out->SetCursorPosition(Out, Column, Row);
  }

  UINTN Count = 0;
  CHAR16* Part = Buffer.get();
  for (CHAR16 Marker = NARROW_CHAR; Marker != u'\0';) {
    SetGlyphWidth(Out, Marker);
    UINTN Length = 0;
    while (Part[Length] != u'\0' && !IsGlyphMarker(Part[Length])) {
      ++Length;
    }
    Marker = std::exchange(Part[Length], u'\0');
    Out->OutputString(Out, Part);
    Count += Length;
    Part += Length + 1;
  }
  return Count;
}

// The print rules show an empty text as a blank, which would cover a cell and move the cursor. A null text is one that
// the pool had no room for, and is not drawn.
bool ConsoleWriteString(const CHAR16* String) {
  if (String == nullptr) {
    return false;
  }
  return String[0] == u'\0' || ConsoleWrite(u"%s", String) != 0;
}

void ConsoleWriteChar(CHAR16 Character) {
  ConsoleWrite(u"%c", Character);
}

void ConsoleWriteRepeated(CHAR16 Character, UINTN Count) {
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* Out = gST->ConOut;
  SetGlyphWidth(Out, NARROW_CHAR);
  CHAR16 Chunk[32 + 1];
  while (Count > 0) {
    const UINTN Length = std::min(Count, std::size(Chunk) - 1);
    std::fill_n(Chunk, Length, Character);
    Chunk[Length] = u'\0';
    Out->OutputString(Out, Chunk);
    Count -= Length;
  }
}

bool ConsoleWriteStringAt(UINTN Column, UINTN Row, const CHAR16* String) {
  ConsoleMoveCursor(Column, Row);
  return ConsoleWriteString(String);
}

void ConsoleWriteCharAt(UINTN Column, UINTN Row, CHAR16 Character) {
  ConsoleWriteAt(Column, Row, u"%c", Character);
}

void ConsoleSetAttribute(UINTN Attribute) {
  gST->ConOut->SetAttribute(gST->ConOut, Attribute);
}

void ConsoleMoveCursor(UINTN Column, UINTN Row) {
  gST->ConOut->SetCursorPosition(gST->ConOut, Column, Row);
}

void ConsoleShowCursor(bool Visible) {
  gST->ConOut->EnableCursor(gST->ConOut, Visible);
}

void ClearScreenRows(UINTN LeftColumn, UINTN RightColumn, UINTN TopRow, UINTN BottomRow, UINTN Attribute) {
  ConsoleSetAttribute(Attribute);
  for (UINTN Row = TopRow; Row <= BottomRow; ++Row) {
    ConsoleMoveCursor(LeftColumn, Row);
    ConsoleWriteRepeated(u' ', CellsLeft(RightColumn, LeftColumn));
  }
  ConsoleMoveCursor(LeftColumn, TopRow);
}

void DrawBox(UINTN LeftColumn, UINTN RightColumn, UINTN TopRow, UINTN BottomRow) {
  const auto DrawEdge = [&](UINTN Row, CHAR16 Left, CHAR16 Right) {
    ConsoleWriteCharAt(LeftColumn, Row, Left);
    ConsoleWriteRepeated(BOXDRAW_HORIZONTAL, CellsLeft(RightColumn, LeftColumn + 2));
    ConsoleWriteChar(Right);
  };
  DrawEdge(TopRow, BOXDRAW_DOWN_RIGHT, BOXDRAW_DOWN_LEFT);
  for (UINTN Row = TopRow + 1; Row < BottomRow; ++Row) {
    ConsoleWriteCharAt(LeftColumn, Row, BOXDRAW_VERTICAL);
    ConsoleWriteCharAt(RightColumn - 1, Row, BOXDRAW_VERTICAL);
  }
  DrawEdge(BottomRow, BOXDRAW_UP_RIGHT, BOXDRAW_UP_LEFT);
}

UINTN ScreenWidth() {
  return gScreenArea.RightColumn - gScreenArea.LeftColumn;
}

UINTN ScreenHeight() {
  return gScreenArea.BottomRow - gScreenArea.TopRow;
}

UINTN CenteredColumn(UINTN Width) {
  return gScreenArea.LeftColumn + CellsLeft(ScreenWidth(), Width) / 2;
}

}  // namespace Lorimel
