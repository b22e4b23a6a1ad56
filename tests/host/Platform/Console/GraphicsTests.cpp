// The display: text drawn on it, fonts, and block transfers.
#include <Library/ConsoleLib.h>
#include <Protocol/HiiDatabase.h>
#include <Protocol/HiiFont.h>

#include "Console/Graphics/Glyph.h"
#include "Hii/Hii.h"
#include "Support/Chipset.h"
#include "Support/ScriptedConsole.h"

namespace {

using Console::PIXEL;

constexpr PIXEL BLACK{};
constexpr PIXEL WHITE{0xFF, 0xFF, 0xFF, 0};
constexpr PIXEL BLUE{0xAA, 0, 0, 0};

class Graphics : public ChipsetTest {
 protected:
  static constexpr FixedDevicePath PATH{HARDWARE_VENDOR_DEVICE_PATH{}};
  // Of the text, on 800 x 600.
  static constexpr UINTN LEFT = 80;
  static constexpr UINTN TOP = 62;

  Graphics() {
    EXPECT_SUCCESS(InstallOnNewHandle<EFI_GRAPHICS_OUTPUT_PROTOCOL>(&Display, PATH.Get()));
    SetConsole(CON_OUT_VARIABLE, {PATH.Get()});
    Connect(PATH.Get());
    Out->SetAttribute(Out, EFI_WHITE | EFI_BACKGROUND_BLUE);
  }

  // The white pixels of the glyph-sized area, a byte for each row.
  std::vector<UINT8> InkAt(UINTN Left, UINTN Top) const {
    std::vector<UINT8> Rows(EFI_GLYPH_HEIGHT);
    for (UINTN Index = 0; Index < EFI_GLYPH_WIDTH * EFI_GLYPH_HEIGHT; ++Index) {
      Rows[Index / 8] |= (Display.At(Left + Index % 8, Top + Index / 8) == WHITE ? 0x80 : 0) >> Index % 8;
    }
    return Rows;
  }

  std::vector<UINT8> Cell(UINTN Column, UINTN Row) const {
    return InkAt(LEFT + Column * EFI_GLYPH_WIDTH, TOP + Row * EFI_GLYPH_HEIGHT);
  }

  MemoryDisplay Display;
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* Out = gST->ConOut;
};

TEST_F(Graphics, TextIsDrawnInTheMiddleAndScrollsWithoutItsCursor) {
  Out->ClearScreen(Out);
  Out->SetCursorPosition(Out, 0, 24);
  EXPECT_THAT(Cell(0, 24), testing::Contains(0xFF));
  Out->OutputString(Out, u"█│\r\n");

  EXPECT_EQ(Display.At(0, 0), BLUE);
  EXPECT_THAT(Cell(0, 23), testing::Each(0xFF));
  EXPECT_THAT(Cell(1, 23), testing::Each(0x18));
  EXPECT_THAT(Cell(0, 0), testing::Each(0));
  EXPECT_THAT(Cell(1, 24), testing::Each(0));
  EXPECT_SUCCESS(Out->TestString(Out, u"ÿ┘╬←↑→↓▲►▼"));
}

TEST_F(Graphics, RegisteredFontsSupplyMissingGlyphs) {
  struct [[gnu::packed]] {
    EFI_HII_PACKAGE_LIST_HEADER List{{}, sizeof(*this)};
    EFI_HII_SIMPLE_FONT_PACKAGE_HDR Font{EFI_HII_PACKAGE_HEADER::Of(EFI_HII_PACKAGE_SIMPLE_FONTS, 8 + 22 + 44), 1, 9};
    EFI_NARROW_GLYPH Narrow{u'א', 0, {0x81}};
    EFI_WIDE_GLYPH Wide{u'中', EFI_GLYPH_WIDE, {0x11}, {0x22}, {}};
    EFI_HII_PACKAGE_HEADER End = EFI_HII_PACKAGE_HEADER::Of(EFI_HII_PACKAGE_END, 4);
  } Fonts;
  EXPECT_EQ(Out->OutputString(Out, u"א\r"), EFI_WARN_UNKNOWN_GLYPH);
  ASSERT_SUCCESS(Hii::Install());
  const auto* Database = LocateProtocol<EFI_HII_DATABASE_PROTOCOL>();
  EFI_HII_HANDLE Handle = nullptr;
  ASSERT_SUCCESS(Database->NewPackageList(Database, &Fonts.List, nullptr, &Handle));

  EXPECT_SUCCESS(Out->OutputString(Out, u"א\xFFF1中"));

  EXPECT_THAT((std::array{Cell(0, 0)[0], Cell(1, 0)[0], Cell(2, 0)[0]}), testing::ElementsAre(0x81, 0x11, 0x22));
  EXPECT_EQ(Out->TestString(Out, u"ב"), EFI_UNSUPPORTED);
}

TEST_F(Graphics, GraphicalPrintSkipsUnknownGlyphsAndClipsCleanly) {
  EXPECT_EQ(GraphicsPrintAt(780, 581, &WHITE, &BLUE, u"│א██"), 3U);
  EXPECT_THAT(InkAt(780, 581), testing::Each(0x18));
  EXPECT_THAT(InkAt(788, 581), testing::Each(0xFF));
  EXPECT_EQ(Display.At(796, 590), BLACK);

  EXPECT_EQ(GraphicsPrintAt(0, 582, &WHITE, &BLUE, u"█"), 0U);
  EXPECT_EQ(Display.At(0, 590), BLACK);
}

TEST_F(Graphics, ABitmapIsNeverWrittenPastItsEdges) {
  std::vector<PIXEL> Bitmap(UINTN{12} * 5);
  EFI_IMAGE_OUTPUT Image{12, 5, {Bitmap.data()}};
  EFI_IMAGE_OUTPUT* Target = &Image;
  const EFI_FONT_DISPLAY_INFO Colours{WHITE, BLUE, 0, {}};
  const auto* Font = LocateProtocol<EFI_HII_FONT_PROTOCOL>();

  EXPECT_SUCCESS(Font->StringToImage(Font, EFI_HII_OUT_FLAG_CLIP | EFI_HII_IGNORE_LINE_BREAK, u"███", &Colours, &Target,
                                     1, 2, nullptr, nullptr, nullptr));
  EXPECT_EQ(std::ranges::count(Bitmap, WHITE), 11 * 3);
}

TEST_F(Graphics, BlockTransfersMayOverlapButNotLeaveTheScreen) {
  PIXEL Column[] = {WHITE, BLACK, BLUE, BLACK};
  EXPECT_SUCCESS(Display.Blt(&Display, Column, EfiBltBufferToVideo, 0, 0, 799, 0, 1, 2, 2 * sizeof(PIXEL)));
  EXPECT_SUCCESS(Display.Blt(&Display, nullptr, EfiBltVideoToVideo, 799, 0, 799, 1, 1, 2, 0));
  EXPECT_SUCCESS(Display.Blt(&Display, Column, EfiBltVideoToBltBuffer, 799, 0, 0, 1, 1, 3, 0));
  EXPECT_THAT(Column, testing::ElementsAre(WHITE, WHITE, WHITE, BLUE));

  // Whole rows, down by one.
  EXPECT_SUCCESS(Display.Blt(&Display, &Column[0], EfiBltVideoFill, 0, 0, 0, 10, 800, 1, 0));
  EXPECT_SUCCESS(Display.Blt(&Display, &Column[3], EfiBltVideoFill, 0, 0, 0, 11, 800, 1, 0));
  EXPECT_SUCCESS(Display.Blt(&Display, nullptr, EfiBltVideoToVideo, 0, 10, 0, 11, 800, 2, 0));
  EXPECT_THAT((std::array{Display.At(0, 10), Display.At(799, 11), Display.At(0, 12), Display.At(0, 13)}),
              testing::ElementsAre(WHITE, WHITE, BLUE, BLACK));

  EXPECT_EQ(Display.Blt(&Display, Column, EfiBltVideoFill, 0, 0, 799, 0, 2, 1, 0), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Display.Blt(&Display, Column, EfiBltVideoToBltBuffer, 0, MAX_UINTN, 0, 0, 1, 2, 0), EFI_INVALID_PARAMETER);
}

TEST(Glyph, EachWidthPaintsItsInkAndLeavesTheRestOfTheRow) {
  Console::GLYPH Glyph{0, {0xA5C3, 0x0001, 0x8000, 0xFFFF, 0x5AF0, 0x0F0F}};
  for (Glyph.Width = 1; Glyph.Width <= Console::GLYPH::MAX_WIDTH; ++Glyph.Width) {
    Console::GLYPH::PIXELS Pixels;
    Pixels.fill(BLUE);
    Glyph.Paint(Pixels.data(), Console::GLYPH::MAX_WIDTH, 6, WHITE, BLACK);
    for (UINTN Index = 0; Index < Pixels.size(); ++Index) {
      const UINTN X = Index % Console::GLYPH::MAX_WIDTH;
      const UINTN Y = Index / Console::GLYPH::MAX_WIDTH;
      const PIXEL Painted = Glyph.IsInk(X, Y) ? WHITE : BLACK;
      ASSERT_EQ(Pixels[Index], X < Glyph.Width && Y < 6 ? Painted : BLUE) << Glyph.Width << ": " << X << ", " << Y;
    }
  }
}

TEST_F(Graphics, AFillCoversItsRectangleAndNothingElse) {
  struct RECTANGLE {
    UINTN X, Y, Width, Height;
  };
  const RECTANGLE Cases[] = {{3, 5, 1, 2}, {0, 7, 65, 1}, {669, 9, 131, 3}, {1, 20, 798, 2}, {0, 30, 800, 4}};
  for (const RECTANGLE& Case : Cases) {
    SCOPED_TRACE(Case.X);
    PIXEL Colour = BLACK;
    ASSERT_SUCCESS(Display.Blt(&Display, &Colour, EfiBltVideoFill, 0, 0, 0, 0, 800, 600, 0));
    Colour = WHITE;
    ASSERT_SUCCESS(Display.Blt(&Display, &Colour, EfiBltVideoFill, 0, 0, Case.X, Case.Y, Case.Width, Case.Height, 0));
    for (UINTN Y = 0; Y < 600; ++Y) {
      for (UINTN X = 0; X < 800; ++X) {
        const bool Inside = X - Case.X < Case.Width && Y - Case.Y < Case.Height;
        ASSERT_EQ(Display.At(X, Y), Inside ? WHITE : BLACK) << X << ", " << Y;
      }
    }
  }
}

}  // namespace
