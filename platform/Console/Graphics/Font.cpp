// The HII font protocol, as far as drawing one line of text into a given image or onto the screen.
#include <Library/MemoryAllocationLib.h>
#include <Library/ProtocolLib.h>
#include <Library/StringLib.h>
#include <Protocol/HiiFont.h>

#include "Console/Console.h"
#include "Console/Graphics/Glyph.h"

namespace Console {
namespace {

constexpr EFI_FONT_DISPLAY_INFO DEFAULT_COLOURS{{0xAA, 0xAA, 0xAA, 0}, {}, 0, {}};
constexpr UINTN BASELINE_OFFSET = 6;

// A bitmap that glyphs are painted into.
struct CANVAS {
  PIXEL* Bitmap;
  UINTN Width;
  const EFI_FONT_DISPLAY_INFO& Colours;

  void Draw(const GLYPH& Glyph, UINTN X, UINTN Y, UINTN Height) const {
    Glyph.Paint(Bitmap + Y * Width + X, Width, Height, Colours.ForegroundColor, Colours.BackgroundColor);
  }
};

// How much of a glyph's extent is drawn when there is only so much room. A clean clip draws all or nothing.
UINTN Clip(UINTN Extent, UINTN Room, bool Clean) {
  return Clean && Room < Extent ? 0 : std::min(Extent, Room);
}

// Fills in the row's width and last character. It draws no further than Room to the right of X.
EFI_STATUS DrawRow(const CANVAS& Canvas, UINTN Room, EFI_HII_OUT_FLAGS Flags, const CHAR16* String, UINTN X, UINTN Y,
                   EFI_HII_ROW_INFO& Row) {
  EFI_STATUS Result = EFI_SUCCESS;
  for (UINTN Index = 0; String[Index] != 0; ++Index) {
    std::optional<GLYPH> Glyph = FindGlyph(String[Index]);
    if (!Glyph && (Flags & EFI_HII_IGNORE_IF_NO_GLYPH) == 0) {
      Glyph = ReplacementGlyph();
      Result = EFI_WARN_UNKNOWN_GLYPH;
    }
    if (Glyph) {
      Glyph->Width = Clip(Glyph->Width, Room - Row.LineWidth, (Flags & EFI_HII_OUT_FLAG_CLIP_CLEAN_X) != 0);
      if (Glyph->Width == 0) {
        break;
      }
      Canvas.Draw(*Glyph, X + Row.LineWidth, Y, Row.LineHeight);
      Row.LineWidth += Glyph->Width;
    }
    Row.EndIndex = Index;
  }
  return Result;
}

// The row goes to the screen from a strip that just holds it, in one block transfer: under the emulator each transfer,
// and each of its rows, costs far more than painting a glyph.
EFI_STATUS DrawOnScreen(const EFI_IMAGE_OUTPUT& Screen, const EFI_FONT_DISPLAY_INFO& Colours, EFI_HII_OUT_FLAGS Flags,
                        const CHAR16* String, UINTN X, UINTN Y, EFI_HII_ROW_INFO& Row) {
  const UINTN Width = std::min(Screen.Width - X, StrLen(String) * GLYPH::MAX_WIDTH);
  if (Width == 0) {
    return EFI_SUCCESS;
  }
  const PoolPtr<PIXEL[]> Strip{static_cast<PIXEL*>(PoolAllocate(Width * Row.LineHeight * sizeof(PIXEL)))};
  if (!Strip) {
    return EFI_OUT_OF_RESOURCES;
  }
  const EFI_STATUS Status = DrawRow({Strip.get(), Width, Colours}, Width, Flags, String, 0, 0, Row);
  if (Row.LineWidth != 0) {
    EFI_GRAPHICS_OUTPUT_PROTOCOL* Output = Screen.Image.Screen;
    RETURN_IF_ERROR(Output->Blt(Output, Strip.get(), EfiBltBufferToVideo, 0, 0, X, Y, Row.LineWidth, Row.LineHeight,
                                Width * sizeof(PIXEL)));
  }
  return Status;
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
  const EFI_IMAGE_OUTPUT& Target = **Image;
  const EFI_FONT_DISPLAY_INFO& Colour = Colours != nullptr ? *Colours : DEFAULT_COLOURS;
  if (X >= Target.Width || Y >= Target.Height) {
    return EFI_INVALID_PARAMETER;
  }

  EFI_HII_ROW_INFO Row{};
  Row.LineHeight = Clip(EFI_GLYPH_HEIGHT, Target.Height - Y, (Flags & EFI_HII_OUT_FLAG_CLIP_CLEAN_Y) != 0);
  Row.BaselineOffset = BASELINE_OFFSET;
  EFI_STATUS Status = EFI_SUCCESS;
  if (Row.LineHeight != 0) {
    Status = (Flags & EFI_HII_DIRECT_TO_SCREEN) != 0
                 ? DrawOnScreen(Target, Colour, Flags, String, X, Y, Row)
                 : DrawRow({Target.Image.Bitmap, Target.Width, Colour}, Target.Width - X, Flags, String, X, Y, Row);
  }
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
