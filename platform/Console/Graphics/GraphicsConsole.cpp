// A text screen drawn in the middle of a graphics output.
#include "Console/Console.h"
#include "Console/Graphics/Glyph.h"
#include "Console/Text/TextScreen.h"
#include "DriverModel/Driver.h"

namespace Console {
namespace {

constexpr UINTN TEXT_WIDTH = STANDARD_TEXT_SIZE.Columns * EFI_GLYPH_WIDTH;
constexpr UINTN TEXT_HEIGHT = STANDARD_TEXT_SIZE.Rows * EFI_GLYPH_HEIGHT;
constexpr UINTN CURSOR_TOP = 16;
constexpr UINTN CURSOR_HEIGHT = 2;

// The colours of a VGA text screen: a bit each for blue, green and red, and one that brightens all three.
constexpr PIXEL ColourOf(UINTN Colour) {
  const auto Level = [&](UINT8 Bit) {
    return static_cast<UINT8>(((Colour & Bit) != 0 ? 0xAA : 0) + ((Colour & EFI_BRIGHT) != 0 ? 0x55 : 0));
  };
  return {Level(EFI_BLUE), Level(EFI_GREEN), Level(EFI_RED), 0};
}

struct POINT {
  UINTN X;
  UINTN Y;
};

// It does not erase the screen when it starts: a mode that was just set is black.
class GraphicsConsole final : public DriverOn<EFI_GRAPHICS_OUTPUT_PROTOCOL>, TextScreen {
 public:
  // The combined console shows a display's graphics output too, but has no path.
  static bool Supports(EFI_HANDLE Controller, EFI_GRAPHICS_OUTPUT_PROTOCOL& Graphics, RemainingPath /*Remaining*/) {
    return DevicePathOfHandle(Controller) != nullptr && Graphics.Mode->Info->HorizontalResolution >= TEXT_WIDTH &&
           Graphics.Mode->Info->VerticalResolution >= TEXT_HEIGHT;
  }

  EFI_STATUS Start(RemainingPath /*Remaining*/) { return Publish<EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL>(this); }

 private:
  using CURSOR_PIXELS = std::array<PIXEL, EFI_GLYPH_WIDTH * CURSOR_HEIGHT>;

  void BeginUpdate() override {
    if (const std::optional<POINT> At = std::exchange(Cursor, std::nullopt)) {
      Blt(UnderCursor.data(), EfiBltBufferToVideo, {}, *At, EFI_GLYPH_WIDTH, CURSOR_HEIGHT);
    }
  }

  void EndUpdate() override {
    if (Mode->CursorVisible != 0) {
      Cursor = CellCorner(Mode->CursorColumn, Mode->CursorRow);
      Cursor->Y += CURSOR_TOP;
      Blt(UnderCursor.data(), EfiBltVideoToBltBuffer, *Cursor, {}, EFI_GLYPH_WIDTH, CURSOR_HEIGHT);
      Fill(Foreground(), *Cursor, EFI_GLYPH_WIDTH, CURSOR_HEIGHT);
    }
  }

  [[nodiscard]] bool HasGlyph(CHAR16 Character) const override { return FindGlyph(Character).has_value(); }

  bool Draw(CHAR16 Character, INT32 Cells) override {
    const std::optional<GLYPH> Found = FindGlyph(Character);
    GLYPH Glyph = Found ? *Found : ReplacementGlyph();
    Glyph.Width = Cells * EFI_GLYPH_WIDTH;
    GLYPH::PIXELS Pixels;
    Glyph.Paint(Pixels.data(), GLYPH::MAX_WIDTH, EFI_GLYPH_HEIGHT, Foreground(), Background());
    Blt(Pixels.data(), EfiBltBufferToVideo, {}, CellCorner(Mode->CursorColumn, Mode->CursorRow), Glyph.Width,
        EFI_GLYPH_HEIGHT, GLYPH::PIXELS_ROW_SIZE);
    return Found.has_value();
  }

  void Erase() override { Fill(Background(), {}, Screen().HorizontalResolution, Screen().VerticalResolution); }

  void ScrollUp() override {
    Blt(nullptr, EfiBltVideoToVideo, CellCorner(0, 1), CellCorner(0, 0), TEXT_WIDTH, TEXT_HEIGHT - EFI_GLYPH_HEIGHT);
    Fill(Background(), CellCorner(0, Size().Rows - 1), TEXT_WIDTH, EFI_GLYPH_HEIGHT);
  }

  // A loader may change the graphics mode at any time.
  [[nodiscard]] const EFI_GRAPHICS_OUTPUT_MODE_INFORMATION& Screen() const { return *Parent()->Mode->Info; }

  [[nodiscard]] POINT CellCorner(UINTN Column, UINTN Row) const {
    return {(Screen().HorizontalResolution - TEXT_WIDTH) / 2 + Column * EFI_GLYPH_WIDTH,
            (Screen().VerticalResolution - TEXT_HEIGHT) / 2 + Row * EFI_GLYPH_HEIGHT};
  }

  [[nodiscard]] PIXEL Foreground() const { return ColourOf(ForegroundOf(Mode->Attribute)); }
  [[nodiscard]] PIXEL Background() const { return ColourOf(BackgroundOf(Mode->Attribute)); }

  void Fill(PIXEL Colour, POINT At, UINTN Width, UINTN Height) const {
    Blt(&Colour, EfiBltVideoFill, {}, At, Width, Height);
  }

  void Blt(PIXEL* Buffer, EFI_GRAPHICS_OUTPUT_BLT_OPERATION Operation, POINT From, POINT To, UINTN Width, UINTN Height,
           UINTN Delta = 0) const {
    Parent()->Blt(Parent(), Buffer, Operation, From.X, From.Y, To.X, To.Y, Width, Height, Delta);
  }

  std::optional<POINT> Cursor;  // where it is drawn
  CURSOR_PIXELS UnderCursor{};
};

}  // namespace

EFI_STATUS InstallGraphicsConsole() {
  return InstallDriver<GraphicsConsole>();
}

}  // namespace Console
