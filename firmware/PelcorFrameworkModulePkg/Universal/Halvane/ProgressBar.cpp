// Draws the progress bar, whose measures follow the size of the screen.

#include "Halvane/ProgressBar.h"

#include <Library/ConsoleLib.h>
#include <Library/GenericBdsLib/GraphicsScreen.h>
#include <Library/StringLib.h>
#include <Uefi/Hii.h>

namespace Halvane {
namespace {

// The bar is the last band but one of a screen that is cut into bands of its height.
constexpr UINTN BAND_COUNT = 50;
constexpr UINTN BAR_BAND = BAND_COUNT - 2;

constexpr UINTN BLOCK_GAP = 1;
constexpr UINTN TITLE_HEIGHT = EFI_GLYPH_HEIGHT + 1;

}  // namespace

EFI_STATUS DrawProgressBar(EFI_GRAPHICS_OUTPUT_BLT_PIXEL TitleForeground, EFI_GRAPHICS_OUTPUT_BLT_PIXEL TitleBackground,
                           const CHAR16* Title, EFI_GRAPHICS_OUTPUT_BLT_PIXEL ProgressColor, UINTN Progress,
                           UINTN PreviousValue) {
  if (Progress > PROGRESS_DONE) {
    return EFI_INVALID_PARAMETER;
  }
  const GraphicsScreen Screen;
  const std::optional Size = Screen.Size();
  if (!Size) {
    return EFI_UNSUPPORTED;
  }
  const UINTN BlockWidth = Size->Width / PROGRESS_DONE;
  const UINTN BlockHeight = Size->Height / BAND_COUNT;
  const UINTN BarY = Size->Height * BAR_BAND / BAND_COUNT;
  const UINTN TitleX = (Size->Width - EFI_GLYPH_WIDTH * StrLen(Title)) / 2;
  const UINTN TitleY = BarY - TITLE_HEIGHT;

  if (Progress == 0) {
    Screen.Fill({0, TitleY, Size->Width, Size->Height - TitleY}, PIXEL_BLACK);
  }
  for (UINTN Block = PreviousValue; Block < Progress; ++Block) {
    Screen.Fill({Block * BlockWidth, BarY, BlockWidth - BLOCK_GAP, BlockHeight}, ProgressColor);
  }
  GraphicsPrintAt(TitleX, TitleY, &TitleForeground, &TitleBackground, u"%s", Title);
  return EFI_SUCCESS;
}

}  // namespace Halvane
