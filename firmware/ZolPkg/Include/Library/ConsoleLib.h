// Formatted text on the system table's console, as characters or drawn at a pixel position, and a pop-up box.
#pragma once

#include <Library/PrintLib.h>
#include <Protocol/GraphicsOutput.h>
#include <Protocol/SimpleTextInput.h>
#include <Protocol/SimpleTextOutput.h>

#include <initializer_list>

// Longer output is cut.
inline FIXED UINT32 PcdPrintBufferLength = 320;
// Whether UGA draw serves a console that has no graphics output.
inline FIXED bool PcdUgaDrawFallback = true;

// Each returns the number of characters shown, which is zero on any failure.

UINTN ConOutPrintWorker(const CHAR16* Format, EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* Console, PrintArguments Arguments);
UINTN ConOutVPrint(const CHAR16* Format, PrintArguments Arguments);

template <typename... Arguments>
UINTN ConOutPrint(const CHAR16* Format, Arguments... Values) {
  return ConOutVPrint(Format, PackArguments(Values...));
}

// X and Y are the text's top left corner. A null colour is taken from the console's current attribute.
UINTN GraphicsVPrintAt(UINTN X, UINTN Y, const EFI_GRAPHICS_OUTPUT_BLT_PIXEL* Foreground,
                       const EFI_GRAPHICS_OUTPUT_BLT_PIXEL* Background, const CHAR16* Format, PrintArguments Arguments);

template <typename... Arguments>
UINTN GraphicsPrintAt(UINTN X, UINTN Y, const EFI_GRAPHICS_OUTPUT_BLT_PIXEL* Foreground,
                      const EFI_GRAPHICS_OUTPUT_BLT_PIXEL* Background, const CHAR16* Format, Arguments... Values) {
  return GraphicsVPrintAt(X, Y, Foreground, Background, Format, PackArguments(Values...));
}

// Twice the columns that the string takes, wide characters counting two. Without Limit one more column is counted for
// the terminator. With it, counting stops once MaxWidth is exceeded, and Position gets the index of the character that
// exceeded it.
UINTN StringDisplayWidth(const CHAR16* String, bool Limit, UINTN MaxWidth, UINTN* Position);

// Draws the lines, up to a null one, in a frame in the middle of the screen, cut to fit. With a Key, waits for one.
void PopUpBox(UINTN Attribute, EFI_INPUT_KEY* Key, std::initializer_list<const CHAR16*> Lines);
