// The layer through which the browser writes on the console: texts, blank areas and boxes.
//
// As in the browser's rectangle, a right column lies one past the last cell. Rows are inclusive.
#pragma once

#include <Library/PrintLib.h>
#include <Library/ServiceTables.h>
#include <Protocol/SimpleTextOutput.h>

namespace Lorimel {

// As a column: wherever the cursor stands.
inline constexpr UINTN AT_CURSOR = MAX_UINTN;

// Glyph-width markers switch the console's attribute and are not written. Returns the number of characters written.
UINTN WriteFormattedText(UINTN Column, UINTN Row, EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* Out, const CHAR16* Format,
                         PrintArguments Arguments);

template <typename... Arguments>
UINTN ConsoleWriteAt(UINTN Column, UINTN Row, const CHAR16* Format, Arguments... Values) {
  return WriteFormattedText(Column, Row, gST->ConOut, Format, PackArguments(Values...));
}

template <typename... Arguments>
UINTN ConsoleWrite(const CHAR16* Format, Arguments... Values) {
  return ConsoleWriteAt(AT_CURSOR, 0, Format, Values...);
}

// False when the text could not be written: it is null, or there is no pool for writing it.
bool ConsoleWriteString(const CHAR16* String);
void ConsoleWriteChar(CHAR16 Character);
// Count copies of the character where the cursor stands, narrow; this needs no pool.
void ConsoleWriteRepeated(CHAR16 Character, UINTN Count);
bool ConsoleWriteStringAt(UINTN Column, UINTN Row, const CHAR16* String);
void ConsoleWriteCharAt(UINTN Column, UINTN Row, CHAR16 Character);

void ConsoleSetAttribute(UINTN Attribute);
void ConsoleMoveCursor(UINTN Column, UINTN Row);
void ConsoleShowCursor(bool Visible);

// Puts the console's attribute back when the scope ends.
class [[nodiscard]] AttributeGuard {
 public:
  AttributeGuard() = default;
  AttributeGuard(const AttributeGuard&) = delete;
  AttributeGuard& operator=(const AttributeGuard&) = delete;
  ~AttributeGuard() { ConsoleSetAttribute(Saved); }

 private:
  UINTN Saved = gST->ConOut->Mode->Attribute;
};

// Leaves the attribute set, and the cursor in the top left corner of the area.
void ClearScreenRows(UINTN LeftColumn, UINTN RightColumn, UINTN TopRow, UINTN BottomRow, UINTN Attribute);

// Only the outline, in the current attribute.
void DrawBox(UINTN LeftColumn, UINTN RightColumn, UINTN TopRow, UINTN BottomRow);

// What is left of Total cells; nothing when Taken needs them all. A caller's rectangle can be very small.
constexpr UINTN CellsLeft(UINTN Total, UINTN Taken) {
  return Total > Taken ? Total - Taken : 0;
}

// The size of the browser's rectangle.
UINTN ScreenWidth();
UINTN ScreenHeight();

// Where something of that width starts when it stands in the middle of the rectangle.
UINTN CenteredColumn(UINTN Width);

}  // namespace Lorimel
