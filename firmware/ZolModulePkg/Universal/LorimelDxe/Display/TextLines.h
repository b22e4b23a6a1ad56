// Measuring texts and cutting them into screen lines.
//
// Within a text, NARROW_CHAR and WIDE_CHAR say whether the characters behind them take one cell or two.
#pragma once

#include <Library/MemoryAllocationLib.h>
#include <Protocol/SimpleTextOutput.h>

namespace Lorimel {

constexpr bool IsGlyphMarker(CHAR16 Character) {
  return Character == NARROW_CHAR || Character == WIDE_CHAR;
}

// Two bytes for each cell that the string takes, and two for its terminator.
UINTN GetStringWidth(const CHAR16* String);

// The cells of a string and one more, which is the measure by which texts are centred and boxes sized.
inline UINTN PaddedCellsOf(const CHAR16* String) {
  return GetStringWidth(String) / sizeof(CHAR16);
}

// Writes no terminator.
void FillChar16(CHAR16* Buffer, UINTN Count, CHAR16 Char);

// Cuts the line that starts at Index, at a blank where it can, and moves Index and GlyphWidth on to the next. The line
// begins with the marker of its glyph width. Null when the text is used up, or the width is 0.
PoolString NextDisplayLine(const CHAR16* Text, UINTN LineWidth, UINTN& GlyphWidth, UINTN& Index);

using TextLines = PoolVector<PoolString>;

// All the lines of a text; a null text has none.
TextLines DisplayLinesOf(const CHAR16* Text, UINTN LineWidth);

}  // namespace Lorimel
