// A row of up to a hundred blocks near the bottom of the graphics screen, with a title above it.
#pragma once

#include <Protocol/GraphicsOutput.h>

namespace Halvane {

inline constexpr EFI_GRAPHICS_OUTPUT_BLT_PIXEL PIXEL_WHITE{0xFF, 0xFF, 0xFF, 0xFF};
inline constexpr EFI_GRAPHICS_OUTPUT_BLT_PIXEL PIXEL_BLACK{};

inline constexpr UINTN PROGRESS_DONE = 100;

// Draws only the blocks from PreviousValue on; a Progress of 0 clears the bar and its title first. Unsupported on a
// console without graphics.
EFI_STATUS DrawProgressBar(EFI_GRAPHICS_OUTPUT_BLT_PIXEL TitleForeground, EFI_GRAPHICS_OUTPUT_BLT_PIXEL TitleBackground,
                           const CHAR16* Title, EFI_GRAPHICS_OUTPUT_BLT_PIXEL ProgressColor, UINTN Progress,
                           UINTN PreviousValue);

}  // namespace Halvane
