// Formatted text on the text console and on the graphics console.
#include <Library/ConsoleLib.h>
#include <Library/DebugLib.h>
#include <Library/ProtocolLib.h>
#include <Protocol/HiiFont.h>
#include <Protocol/UgaDraw.h>

namespace {

using PIXEL = EFI_GRAPHICS_OUTPUT_BLT_PIXEL;

// Blue, green and red of the sixteen text colours.
constexpr PIXEL TEXT_COLOURS[] = {
    {0x00, 0x00, 0x00, 0}, {0x98, 0x00, 0x00, 0}, {0x00, 0x98, 0x00, 0}, {0x98, 0x98, 0x00, 0},
    {0x00, 0x00, 0x98, 0}, {0x98, 0x00, 0x98, 0}, {0x00, 0x98, 0x98, 0}, {0x98, 0x98, 0x98, 0},
    {0x10, 0x10, 0x10, 0}, {0xFF, 0x10, 0x10, 0}, {0x10, 0xFF, 0x10, 0}, {0xFF, 0xFF, 0x10, 0},
    {0x10, 0x10, 0xFF, 0}, {0xF0, 0x10, 0xFF, 0}, {0x10, 0xFF, 0xFF, 0}, {0xFF, 0xFF, 0xFF, 0},
};

constexpr EFI_HII_OUT_FLAGS ONE_CLIPPED_ROW = EFI_HII_OUT_FLAG_CLIP | EFI_HII_OUT_FLAG_CLIP_CLEAN_X |
                                              EFI_HII_OUT_FLAG_CLIP_CLEAN_Y | EFI_HII_IGNORE_IF_NO_GLYPH |
                                              EFI_HII_IGNORE_LINE_BREAK;

PoolString FormatText(const CHAR16* Format, PrintArguments Arguments) {
  ASSERT(Format != nullptr);
  ASSERT(AddressOf(Format) % sizeof(CHAR16) == 0, "((UINTN) Format & 0x00000001) == 0");

  const UINTN Capacity = PcdPrintBufferLength + 1;
  PoolString Buffer = PoolNewArray<CHAR16>(Capacity);
  ASSERT(Buffer != nullptr);
  if (Buffer) {
    UnicodeVFormat(Buffer.get(), Capacity * sizeof(CHAR16), Format, Arguments);
  }
  return Buffer;
}

struct PLACED_TEXT {
  const CHAR16* Text;
  UINTN X;
  UINTN Y;
  EFI_FONT_DISPLAY_INFO Colours;
};

EFI_IMAGE_OUTPUT ScreenSizedImage(UINT32 HorizontalResolution, UINT32 VerticalResolution) {
  ASSERT(HorizontalResolution != 0 && VerticalResolution != 0,
         "(HorizontalResolution != 0) && (VerticalResolution !=0)");
  EFI_IMAGE_OUTPUT Image{};
  Image.Width = static_cast<UINT16>(HorizontalResolution);
  Image.Height = static_cast<UINT16>(VerticalResolution);
  return Image;
}

// The row that the font drew, or null.
PoolPtr<EFI_HII_ROW_INFO> Render(const PLACED_TEXT& Placed, EFI_HII_OUT_FLAGS Flags, EFI_IMAGE_OUTPUT* Image) {
  const auto* Font = LocateProtocol<EFI_HII_FONT_PROTOCOL>();
  EFI_HII_ROW_INFO* RowInfoArray = nullptr;
  UINTN RowInfoArraySize = 0;
  if (Font == nullptr || EFI_ERROR(Font->StringToImage(Font, Flags, Placed.Text, &Placed.Colours, &Image, Placed.X,
                                                       Placed.Y, &RowInfoArray, &RowInfoArraySize, nullptr))) {
    return nullptr;
  }
  if ((Flags & EFI_HII_DIRECT_TO_SCREEN) == 0) {
    ASSERT(RowInfoArray != nullptr);
    ASSERT(RowInfoArraySize <= 1);
  }
  PoolPtr<EFI_HII_ROW_INFO> Rows{RowInfoArray};
  return RowInfoArraySize != 0 ? std::move(Rows) : nullptr;
}

PoolPtr<EFI_HII_ROW_INFO> DrawOn(EFI_GRAPHICS_OUTPUT_PROTOCOL* Screen, const PLACED_TEXT& Placed) {
  const EFI_GRAPHICS_OUTPUT_MODE_INFORMATION& Mode = *Screen->Mode->Info;
  EFI_IMAGE_OUTPUT Image = ScreenSizedImage(Mode.HorizontalResolution, Mode.VerticalResolution);
  Image.Image.Screen = Screen;
  return Render(Placed, ONE_CLIPPED_ROW | EFI_HII_DIRECT_TO_SCREEN, &Image);
}

// The font cannot draw on UGA itself, so the row goes through a bitmap.
PoolPtr<EFI_HII_ROW_INFO> DrawOn(EFI_UGA_DRAW_PROTOCOL* Screen, const PLACED_TEXT& Placed) {
  UINT32 Width = 0;
  UINT32 Height = 0;
  UINT32 ColorDepth = 0;
  UINT32 RefreshRate = 0;
  Screen->GetMode(Screen, &Width, &Height, &ColorDepth, &RefreshRate);

  EFI_IMAGE_OUTPUT Image = ScreenSizedImage(Width, Height);
  const auto Bitmap = PoolNewArray<PIXEL>(UINTN{Image.Width} * Image.Height);
  ASSERT(Bitmap != nullptr, "Blt->Image.Bitmap != nullptr");
  Image.Image.Bitmap = Bitmap.get();

  PoolPtr<EFI_HII_ROW_INFO> Row = Render(Placed, ONE_CLIPPED_ROW, &Image);
  if (Row) {
    Screen->Blt(Screen, Bitmap.get(), EfiBltBufferToVideo, Placed.X, Placed.Y, Placed.X, Placed.Y, Row->LineWidth,
                Row->LineHeight, Image.Width * sizeof(PIXEL));
  }
  return Row;
}

UINTN GraphicsPrintWorker(UINTN X, UINTN Y, const PIXEL* Foreground, const PIXEL* Background, const CHAR16* Text) {
  EFI_HANDLE ConsoleHandle = gST->ConsoleOutHandle;
  ASSERT(ConsoleHandle != nullptr);
  const auto* Console = ProtocolOn<EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL>(ConsoleHandle);
  if (Console == nullptr) {
    return 0;
  }

  PLACED_TEXT Placed{Text, X, Y, {}};
  const INT32 Attribute = Console->Mode->Attribute;
  Placed.Colours.ForegroundColor = Foreground != nullptr ? *Foreground : TEXT_COLOURS[Attribute & 0x0F];
  Placed.Colours.BackgroundColor = Background != nullptr ? *Background : TEXT_COLOURS[Attribute >> 4 & 0x0F];

  PoolPtr<EFI_HII_ROW_INFO> Row;
  if (auto* Graphics = ProtocolOn<EFI_GRAPHICS_OUTPUT_PROTOCOL>(ConsoleHandle)) {
    Row = DrawOn(Graphics, Placed);
  } else if (auto* Uga = PcdUgaDrawFallback ? ProtocolOn<EFI_UGA_DRAW_PROTOCOL>(ConsoleHandle) : nullptr) {
    Row = DrawOn(Uga, Placed);
  }
  return Row ? Row->EndIndex - Row->StartIndex + 1 : 0;
}

}  // namespace

UINTN ConOutPrintWorker(const CHAR16* Format, EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* Console, PrintArguments Arguments) {
  const PoolString Text = FormatText(Format, Arguments);
  ASSERT(Console != nullptr);
  const UINTN Length = Text ? StrLen(Text.get()) : 0;
  return Console != nullptr && Length != 0 && EFI_ERROR(Console->OutputString(Console, Text.get())) ? 0 : Length;
}

UINTN ConOutVPrint(const CHAR16* Format, PrintArguments Arguments) {
  return ConOutPrintWorker(Format, gST->ConOut, Arguments);
}

UINTN GraphicsVPrintAt(UINTN X, UINTN Y, const PIXEL* Foreground, const PIXEL* Background, const CHAR16* Format,
                       PrintArguments Arguments) {
  const PoolString Text = FormatText(Format, Arguments);
  return Text ? GraphicsPrintWorker(X, Y, Foreground, Background, Text.get()) : 0;
}
