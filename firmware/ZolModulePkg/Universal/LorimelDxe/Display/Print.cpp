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
  const PoolString Buffer = PoolVFormat(Format, Arguments);
  ASSERT(Buffer != nullptr);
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

// The print rules show an empty text as a blank, which would cover a cell and move the cursor.
void ConsoleWriteString(const CHAR16* String) {
  if (String[0] != u'\0') {
    ConsoleWrite(u"%s", String);
  }
}

void ConsoleWriteChar(CHAR16 Character) {
  ConsoleWrite(u"%c", Character);
}

void ConsoleWriteStringAt(UINTN Column, UINTN Row, const CHAR16* String) {
  ConsoleMoveCursor(Column, Row);
  ConsoleWriteString(String);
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
  const PoolString Blanks = RepeatChar(u' ', CellsLeft(RightColumn, LeftColumn));
  ConsoleSetAttribute(Attribute);
  for (UINTN Row = TopRow; Row <= BottomRow; ++Row) {
    ConsoleWriteStringAt(LeftColumn, Row, Blanks.get());
  }
  ConsoleMoveCursor(LeftColumn, TopRow);
}

void DrawBox(UINTN LeftColumn, UINTN RightColumn, UINTN TopRow, UINTN BottomRow) {
  const PoolString Border = RepeatChar(BOXDRAW_HORIZONTAL, CellsLeft(RightColumn, LeftColumn + 2));
  const auto DrawEdge = [&](UINTN Row, CHAR16 Left, CHAR16 Right) {
    ConsoleWriteCharAt(LeftColumn, Row, Left);
    ConsoleWriteString(Border.get());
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
