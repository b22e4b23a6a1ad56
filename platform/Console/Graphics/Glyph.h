// The picture of a character, from the built-in font or from a registered simple-font package.
#pragma once

#include <Uefi/Hii.h>

#include <optional>

#include "Console/Graphics/FrameBuffer.h"

namespace Console {

struct GLYPH {
  static constexpr UINTN MAX_WIDTH = 2 * EFI_GLYPH_WIDTH;
  using PIXELS = std::array<PIXEL, MAX_WIDTH * EFI_GLYPH_HEIGHT>;
  static constexpr UINTN PIXELS_ROW_SIZE = MAX_WIDTH * sizeof(PIXEL);

  UINTN Width;
  std::array<UINT16, EFI_GLYPH_HEIGHT> Rows;  // the top bit is the leftmost pixel

  [[nodiscard]] bool IsInk(UINTN X, UINTN Y) const { return (Rows[Y] << X & 0x8000) != 0; }
  // Paints Width columns of Height rows into a picture whose rows are RowPixels apart.
  void Paint(PIXEL* To, UINTN RowPixels, UINTN Height, PIXEL Foreground, PIXEL Background) const;
};

std::optional<GLYPH> FindGlyph(CHAR16 Character);

// Stands in for a character that no font has.
GLYPH ReplacementGlyph();

}  // namespace Console
