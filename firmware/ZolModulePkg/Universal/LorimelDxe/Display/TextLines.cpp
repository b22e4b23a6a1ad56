// Measuring and wrapping texts that hold glyph-width markers.
#include "LorimelDxe/Display/TextLines.h"

#include "LorimelDxe/FormSet/Strings.h"

#include <Library/ConsoleLib.h>
#include <Library/DebugLib.h>

namespace Lorimel {
namespace {

bool IsLineEnd(CHAR16 Character) {
  return Character == CHAR_CARRIAGE_RETURN || Character == CHAR_LINEFEED;
}

// How many characters of Text make its first line. GlyphWidth becomes the width in force behind them.
UINTN FirstLineLength(const CHAR16* Text, UINTN LineWidth, UINTN& GlyphWidth) {
  UINTN Cells = 0;
  UINTN LastBlank = 0;
  UINTN WidthAtBlank = GlyphWidth;
  UINTN Length = 0;
  for (; Text[Length] != CHAR_NULL && !IsLineEnd(Text[Length]); ++Length) {
    if (IsGlyphMarker(Text[Length])) {
      GlyphWidth = Text[Length] == WIDE_CHAR ? 2 : 1;
      continue;
    }
    // The first glyph is taken even when it does not fit, or the text would never end.
    if (Cells != 0 && Cells + GlyphWidth > LineWidth) {
      if (LastBlank != 0) {
        GlyphWidth = WidthAtBlank;
        return LastBlank;
      }
      break;
    }
    Cells += GlyphWidth;
    if (Text[Length] == u' ') {
      LastBlank = Length;
      WidthAtBlank = GlyphWidth;
    }
  }
  return Length;
}

// The characters that a line break swallows: a blank, or a line end in either of its one- and two-character forms.
UINTN BreakLength(const CHAR16* Break) {
  if (IsLineEnd(Break[0])) {
    return IsLineEnd(Break[1]) && Break[1] != Break[0] ? 2 : 1;
  }
  return Break[0] == u' ' ? 1 : 0;
}

}  // namespace

UINTN GetStringWidth(const CHAR16* String) {
  ASSERT(String != nullptr);
  return StringDisplayWidth(String, false, 0, nullptr);
}

void FillChar16(CHAR16* Buffer, UINTN Count, CHAR16 Char) {
  std::fill_n(Buffer, Count, Char);
}

PoolString NextDisplayLine(const CHAR16* Text, UINTN LineWidth, UINTN& GlyphWidth, UINTN& Index) {
  if (Text == nullptr || LineWidth == 0 || GlyphWidth == 0) {
    return nullptr;
  }
  // Such a line would be empty on the screen.
  if (Text[Index] == NARROW_CHAR && Text[Index + 1] == CHAR_CARRIAGE_RETURN) {
    Index += 2;
  }
  const CHAR16* Start = &Text[Index];
  if (*Start == CHAR_NULL) {
    return nullptr;
  }

  const CHAR16 Marker = GlyphWidth == 1 ? NARROW_CHAR : WIDE_CHAR;
  const UINTN Length = FirstLineLength(Start, LineWidth, GlyphWidth);
  PoolString Line = PoolNewArray<CHAR16>(Length + 2);
  if (Line) {
    Line[0] = Marker;
    std::copy_n(Start, Length, &Line[1]);
    Index += Length + BreakLength(Start + Length);
  }
  return Line;
}

TextLines DisplayLinesOf(const CHAR16* Text, UINTN LineWidth) {
  TextLines Lines;
  UINTN GlyphWidth = 1;
  UINTN Index = 0;
  while (PoolString Line = NextDisplayLine(Text, LineWidth, GlyphWidth, Index)) {
    if (!Lines.Append(std::move(Line))) {
      break;
    }
  }
  return Lines;
}

}  // namespace Lorimel
