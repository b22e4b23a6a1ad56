// The logo that is shown during start-up, and the BMP images that it comes in.
#pragma once

#include <Protocol/BootPlatform.h>
#include <Protocol/GraphicsOutput.h>

// Whether the logo file stands a little above the centre of the screen.
inline FIXED bool PcdQuietLogoLayout = false;

// Converts an uncompressed image of 1, 4, 8 or 24 bits a pixel. When *BltBuffer is null it gets a pool block that the
// caller frees; *BltBufferSize is in bytes.
EFI_STATUS BmpToBltBuffer(Bytes BmpImage, EFI_GRAPHICS_OUTPUT_BLT_PIXEL** BltBuffer, UINTN* BltBufferSize,
                          UINTN* PixelHeight, UINTN* PixelWidth);

// Hides the text cursor and draws the platform's badges or, when it has no such protocol, the file's image.
EFI_STATUS ShowBootLogo(const EFI_GUID& LogoFileGuid);

EFI_STATUS RestoreTextCursor();
