// The graphics output protocol over linear video memory whose pixels are laid out as those of a block transfer.
#pragma once

#include <Protocol/GraphicsOutput.h>

namespace Console {

using PIXEL = EFI_GRAPHICS_OUTPUT_BLT_PIXEL;

struct RESOLUTION {
  UINT16 Width;
  UINT16 Height;

  [[nodiscard]] constexpr UINTN PixelCount() const { return UINTN{Width} * Height; }
};

class FrameBuffer : public EFI_GRAPHICS_OUTPUT_PROTOCOL {
 public:
  FrameBuffer();
  FrameBuffer(const FrameBuffer&) = delete;
  FrameBuffer& operator=(const FrameBuffer&) = delete;

  // Sets the first mode. The memory has room for every one.
  EFI_STATUS Open(PIXEL* Memory, std::span<const RESOLUTION> Resolutions);

 protected:
  ~FrameBuffer() = default;

  // Puts the device into the mode, with a black screen.
  virtual void Program(RESOLUTION /*Resolution*/) {}

 private:
  EFI_STATUS Query(UINT32 Number, UINTN* SizeOfInfo, EFI_GRAPHICS_OUTPUT_MODE_INFORMATION** Result) const;
  EFI_STATUS Select(UINT32 Number);
  EFI_STATUS Transfer(PIXEL* Buffer, EFI_GRAPHICS_OUTPUT_BLT_OPERATION Operation, UINTN SourceX, UINTN SourceY,
                      UINTN DestinationX, UINTN DestinationY, UINTN Width, UINTN Height, UINTN Delta) const;

  std::span<const RESOLUTION> Modes;
  EFI_GRAPHICS_OUTPUT_PROTOCOL_MODE State{};
  EFI_GRAPHICS_OUTPUT_MODE_INFORMATION Info{};
};

}  // namespace Console
