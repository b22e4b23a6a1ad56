// The UGA draw protocol, the forerunner of graphics output. Its pixels and operations are the same.
#pragma once

#include <Protocol/GraphicsOutput.h>

using EFI_UGA_PIXEL = EFI_GRAPHICS_OUTPUT_BLT_PIXEL;
using EFI_UGA_BLT_OPERATION = EFI_GRAPHICS_OUTPUT_BLT_OPERATION;

struct EFI_UGA_DRAW_PROTOCOL {
  static constexpr EFI_GUID Guid = "982C298B-F4FA-41CB-B838-77AA688FB839"_guid;

  EFI_STATUS (*GetMode)(EFI_UGA_DRAW_PROTOCOL* This, UINT32* HorizontalResolution, UINT32* VerticalResolution,
                        UINT32* ColorDepth, UINT32* RefreshRate);
  EFI_STATUS (*SetMode)(EFI_UGA_DRAW_PROTOCOL* This, UINT32 HorizontalResolution, UINT32 VerticalResolution,
                        UINT32 ColorDepth, UINT32 RefreshRate);
  EFI_STATUS (*Blt)(EFI_UGA_DRAW_PROTOCOL* This, EFI_UGA_PIXEL* BltBuffer, EFI_UGA_BLT_OPERATION Operation,
                    UINTN SourceX, UINTN SourceY, UINTN DestinationX, UINTN DestinationY, UINTN Width, UINTN Height,
                    UINTN Delta);
};
