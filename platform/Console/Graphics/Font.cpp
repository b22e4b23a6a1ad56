// The HII font protocol, as far as drawing one line of text into a given image or onto the screen.
#include <Library/ProtocolLib.h>
#include <Protocol/HiiFont.h>

#include "Console/Console.h"
#include "Console/Graphics/Glyph.h"

namespace Console {
namespace {

constexpr EFI_FONT_DISPLAY_INFO DEFAULT_COLOURS{{0xAA, 0xAA, 0xAA, 0}, {}, 0, {}};
constexpr UINTN BASELINE_OFFSET = 6;

struct CANVAS {
  const EFI_IMAGE_OUTPUT& Image;
  const EFI_FONT_DISPLAY_INFO& Colours;
  bool IsScreen;

  EFI_STATUS Draw(const GLYPH& Glyph, UINTN X, UINTN Y, UINTN Height) const {
    GLYPH::PIXELS Pixels;
    Glyph.Paint(Pixels, Colours.ForegroundColor, Colours.BackgroundColor);
    if (IsScreen) {
      return Image.Image.Screen->Blt(Image.Image.Screen, Pixels.data(), EfiBltBufferToVideo, 0, 0, X, Y, Glyph.Width,
                                     Height, GLYPH::PIXELS_ROW_SIZE);
    }
    for (UINTN Row = 0; Row < Height; ++Row) {
      std::copy_n(&Pixels[Row * GLYPH::MAX_WIDTH], Glyph.Width, Image.Image.Bitmap + (Y + Row) * Image.Width + X);
    }
    return EFI_SUCCESS;
  }
};

// How much of a glyph's extent is drawn when there is only so much room. A clean clip draws all or nothing.
UINTN Clip(UINTN Extent, UINTN Room, bool Clean) {
  return Clean && Room < Extent ? 0 : std::min(Extent, Room);
}

// Fills in the row's width and last character.
EFI_STATUS DrawRow(const CANVAS& Canvas, EFI_HII_OUT_FLAGS Flags, const CHAR16* String, UINTN X, UINTN Y,
                   EFI_HII_ROW_INFO& Row) {
  EFI_STATUS Result = EFI_SUCCESS;
  for (UINTN Index = 0; String[Index] != 0; ++Index) {
    std::optional<GLYPH> Glyph = FindGlyph(String[Index]);
    if (!Glyph && (Flags & EFI_HII_IGNORE_IF_NO_GLYPH) == 0) {
      Glyph = ReplacementGlyph();
      Result = EFI_WARN_UNKNOWN_GLYPH;
    }
    if (Glyph) {
      const UINTN Left = X + Row.LineWidth;
      Glyph->Width = Clip(Glyph->Width, Canvas.Image.Width - Left, (Flags & EFI_HII_OUT_FLAG_CLIP_CLEAN_X) != 0);
      if (Glyph->Width == 0) {
        break;
      }
      RETURN_IF_ERROR(Canvas.Draw(*Glyph, Left, Y, Row.LineHeight));
      Row.LineWidth += Glyph->Width;
    }
    Row.EndIndex = Index;
  }
  return Result;
}

EFI_STATUS ReportRows(const EFI_HII_ROW_INFO& Row, EFI_HII_ROW_INFO** Rows, UINTN* RowCount) {
  const bool Drawn = Row.LineWidth != 0;
  if (RowCount != nullptr) {
    *RowCount = Drawn ? 1 : 0;
  }
  if (Rows == nullptr) {
    return EFI_SUCCESS;
  }
  // Callers expect an array even when it is empty.
  *Rows = PoolNew<EFI_HII_ROW_INFO>(Row).release();
  return *Rows != nullptr ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS StringToImage(const EFI_HII_FONT_PROTOCOL* /*This*/, EFI_HII_OUT_FLAGS Flags, const CHAR16* String,
                         const EFI_FONT_DISPLAY_INFO* Colours, EFI_IMAGE_OUTPUT** Image, UINTN X, UINTN Y,
                         EFI_HII_ROW_INFO** Rows, UINTN* RowCount, UINTN* Columns) {
  if (String == nullptr || Image == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if (*Image == nullptr || Columns != nullptr || (Flags & EFI_HII_IGNORE_LINE_BREAK) == 0 ||
      (Flags & (EFI_HII_OUT_FLAG_WRAP | EFI_HII_OUT_FLAG_TRANSPARENT)) != 0) {
    return EFI_UNSUPPORTED;
  }
  const CANVAS Canvas{**Image, Colours != nullptr ? *Colours : DEFAULT_COLOURS,
                      (Flags & EFI_HII_DIRECT_TO_SCREEN) != 0};
  if (X >= Canvas.Image.Width || Y >= Canvas.Image.Height) {
    return EFI_INVALID_PARAMETER;
  }

  EFI_HII_ROW_INFO Row{};
  Row.LineHeight = Clip(EFI_GLYPH_HEIGHT, Canvas.Image.Height - Y, (Flags & EFI_HII_OUT_FLAG_CLIP_CLEAN_Y) != 0);
  Row.BaselineOffset = BASELINE_OFFSET;
  const EFI_STATUS Status = Row.LineHeight != 0 ? DrawRow(Canvas, Flags, String, X, Y, Row) : EFI_SUCCESS;
  RETURN_IF_ERROR(Status);
  RETURN_IF_ERROR(ReportRows(Row, Rows, RowCount));
  return Status;
}

constexpr EFI_HII_FONT_PROTOCOL FONT{.StringToImage = StringToImage,
                                     .StringIdToImage = Unsupported,
                                     .GetGlyph = Unsupported,
                                     .GetFontInfo = Unsupported};

}  // namespace

EFI_STATUS InstallFont() {
  return InstallOnNewHandle(&FONT);
}

}  // namespace Console
