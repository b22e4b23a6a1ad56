// The pixels of the system console, through its graphics output or, failing that, its UGA draw.
#pragma once

#include <Protocol/UgaDraw.h>

#include <optional>

struct PIXEL_SIZE {
  UINTN Width;
  UINTN Height;
};

struct PIXEL_AREA {
  UINTN X;
  UINTN Y;
  UINTN Width;
  UINTN Height;
};

class GraphicsScreen {
 public:
  using PIXEL = EFI_GRAPHICS_OUTPUT_BLT_PIXEL;

  GraphicsScreen();

  // Whether the console has graphics at all.
  explicit operator bool() const { return Graphics != nullptr || Uga != nullptr; }

  // Nothing without graphics, or when the mode cannot be read.
  [[nodiscard]] std::optional<PIXEL_SIZE> Size() const;

  // Pixels holds just the area, with its top row first.
  EFI_STATUS Fill(PIXEL_AREA Area, PIXEL Colour) const { return Blt(&Colour, EfiBltVideoFill, Area); }
  EFI_STATUS Draw(PIXEL_AREA Area, PIXEL* Pixels) const { return Blt(Pixels, EfiBltBufferToVideo, Area); }
  EFI_STATUS Read(PIXEL_AREA Area, PIXEL* Pixels) const { return Blt(Pixels, EfiBltVideoToBltBuffer, Area); }

 private:
  EFI_STATUS Blt(PIXEL* Pixels, EFI_GRAPHICS_OUTPUT_BLT_OPERATION Operation, PIXEL_AREA Area) const;

  EFI_GRAPHICS_OUTPUT_PROTOCOL* Graphics = nullptr;
  EFI_UGA_DRAW_PROTOCOL* Uga = nullptr;
};
