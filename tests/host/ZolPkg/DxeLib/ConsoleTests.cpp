// Printing, pop-ups and graphical text.
#include <Library/UefiLib.h>
#include <Protocol/HiiFont.h>
#include <Protocol/UgaDraw.h>

#include "Support/Assertions.h"
#include "Support/HostPlatform.h"
#include "Support/ScriptedConsole.h"

namespace {

using ConsoleHelpers = PlatformTest;
using PIXEL = EFI_GRAPHICS_OUTPUT_BLT_PIXEL;

TEST_F(ConsoleHelpers, PrintCutsLongText) {
  ScriptedConsole Console;
  EXPECT_EQ(ConOutPrint(u"%a=%d", "x", 12), 4U);
  EXPECT_EQ(Console.Row(0), "x=12");
  EXPECT_EQ(ConOutPrint(u"%s", std::u16string(400, u'a').c_str()), 320U);
}

TEST_F(ConsoleHelpers, WideCharactersCountTwice) {
  EXPECT_EQ(StringDisplayWidth(u"ab", false, 0, nullptr), 6U);
  EXPECT_EQ(StringDisplayWidth(u"a\uFFF1b\uFFF0c", false, 0, nullptr), 10U);
  UINTN Position = 0;
  StringDisplayWidth(u"a\uFFF1bcd", true, 4, &Position);
  EXPECT_EQ(Position, 3U);
}

TEST_F(ConsoleHelpers, APopUpIsCentredAndWaitsForAKey) {
  ScriptedConsole Console;
  gST->ConOut->SetCursorPosition(gST->ConOut, 3, 2);
  const EFI_SIMPLE_TEXT_OUTPUT_MODE Before = *gST->ConOut->Mode;
  EFI_INPUT_KEY Key{};
  Console.Press(KEY_ESC);
  EXPECT_TRUE(Console.Run([&] { PopUpBox(0x1F, &Key, {u"0123456789", u"01234567890123456789"}); }));

  const std::string Margin(28, ' ');
  EXPECT_EQ(Console.Row(10), Margin + "┌─────────────────────┐");
  EXPECT_EQ(Console.Row(11), Margin + "│     0123456789      │");
  EXPECT_EQ(Console.Row(12), Margin + "│01234567890123456789 │");
  EXPECT_EQ(Console.Row(13), Margin + "└─────────────────────┘");
  EXPECT_EQ(Console.AttributeOf("0123"), 0x1F);
  EXPECT_EQ(Key, KEY_ESC);
  EXPECT_EQ(gST->ConOut->Mode->Attribute, Before.Attribute);
  EXPECT_EQ(gST->ConOut->Mode->CursorColumn, 3);
}

TEST_F(ConsoleHelpers, APopUpCutsEveryLineThatIsTooLongForTheScreen) {
  ScriptedConsole Console;
  const std::u16string Line(100, u'x');
  PopUpBox(0x1F, nullptr, {&Line[100 - 78], &Line[100 - 79], Line.c_str()});
  for (const UINTN Row : {10, 11, 12}) {
    EXPECT_EQ(Console.Row(Row), "│" + std::string(78, 'x') + "│");
  }
}

TEST_F(ConsoleHelpers, GraphicalTextGoesToTheScreenOrThroughABitmapToUga) {
  static EFI_HII_OUT_FLAGS Flags;
  static EFI_FONT_DISPLAY_INFO Colours;
  static std::vector<UINTN> Copied;
  static constexpr EFI_HII_FONT_PROTOCOL FONT{
      .StringToImage = [](auto*, EFI_HII_OUT_FLAGS Given, const CHAR16*, const EFI_FONT_DISPLAY_INFO* Info, auto**,
                          UINTN, UINTN, EFI_HII_ROW_INFO** Rows, UINTN* RowCount, UINTN*) {
        Flags = Given;
        Colours = *Info;
        *Rows = PoolNew<EFI_HII_ROW_INFO>(EFI_HII_ROW_INFO{.EndIndex = 2, .LineHeight = 19, .LineWidth = 24}).release();
        *RowCount = 1;
        return EFI_SUCCESS;
      }};
  static constexpr EFI_UGA_DRAW_PROTOCOL UGA{.GetMode =
                                                 [](auto*, UINT32* Width, UINT32* Height, UINT32*, UINT32*) {
                                                   *Width = *Height = 100;
                                                   return EFI_SUCCESS;
                                                 },
                                             .Blt =
                                                 [](auto*, PIXEL*, auto... Numbers) {
                                                   Copied = {Numbers...};
                                                   return EFI_SUCCESS;
                                                 }};

  ScriptedConsole Console{{.GraphicsModes = {{800, 600}}}};
  gST->ConOut->SetAttribute(gST->ConOut, EFI_LIGHTMAGENTA | EFI_BACKGROUND_BLUE);
  const auto Print = [] { return GraphicsPrintAt(5, 7, nullptr, nullptr, u"%d", 12345); };
  EXPECT_EQ(Print(), 0U);

  InstallOnNewHandle(&FONT);
  EXPECT_EQ(Print(), 3U);
  EXPECT_EQ(Flags, 0xEDU);
  EXPECT_EQ(Colours.ForegroundColor, (PIXEL{0xF0, 0x10, 0xFF, 0}));
  EXPECT_EQ(Colours.BackgroundColor, (PIXEL{0x98, 0, 0, 0}));

  RemoveProtocol<EFI_GRAPHICS_OUTPUT_PROTOCOL>();
  InstallProtocols(Console.Handle, &UGA);
  const UINTN Blocks = LivePoolBlocks();
  EXPECT_EQ(Print(), 3U);
  EXPECT_EQ(Flags, 0x6DU);
  EXPECT_THAT(Copied, testing::ElementsAre(EfiBltBufferToVideo, 5, 7, 5, 7, 24, 19, 400));
  EXPECT_EQ(LivePoolBlocks(), Blocks);

  PcdUgaDrawFallback = false;
  EXPECT_EQ(Print(), 0U);
}

}  // namespace
