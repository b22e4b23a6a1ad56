// Modes and block transfers of a linear frame buffer.
#include "Console/Graphics/FrameBuffer.h"

#include <Library/MemoryAllocationLib.h>

namespace Console {
namespace {

// Implements the graphics output protocol by copying and filling rows of pixels in mapped video
// memory. Open keeps the mode list and the memory's address and then selects mode 0, so it has to
// run before the protocol is used. Select rewrites Info and State, and Transfer takes its bounds
// and the screen's row size from them. Transfer turns each rectangle into a CORNER, after which
// Fill and Copy work alike on the screen and on a buffer.
EFI_GRAPHICS_OUTPUT_MODE_INFORMATION InfoOf(RESOLUTION Resolution) {
  return {.Version = 0,
          .HorizontalResolution = Resolution.Width,
          .VerticalResolution = Resolution.Height,
          .PixelFormat = PixelBlueGreenRedReserved8BitPerColor,
          .PixelInformation = {},
          .PixelsPerScanLine = Resolution.Width};
}

// The top left corner of a rectangle, on the screen or in a buffer.
struct CORNER {
  UINTN Address;
  UINTN RowSize;

  // RowSize is in bytes, X in pixels. With rows of 3,200 bytes, moving by X 10 and Y 2 adds 6,400
  // + 40 bytes.
  [[nodiscard]] CORNER Moved(UINTN X, UINTN Y) const { return {Address + Y * RowSize + X * sizeof(PIXEL), RowSize}; }
  [[nodiscard]] void* Row(UINTN Y) const { return PointerTo(Address + Y * RowSize); }
};

// Rows that follow each other without a gap are done as one, since the emulator pays for each call.
bool IsWholeRows(CORNER Corner, UINTN Width) {
  return Corner.RowSize == Width * sizeof(PIXEL);
}

// The emulator pays for every pass of a loop, so a long run is stored 64 pixels a pass: a whole screen is 480,000.
void FillPixels(void* To, UINTN Count, PIXEL Colour) {
  constexpr UINTN RUN = 64;
  // The multiplication repeats the 32-bit colour in both halves: 0x00AAAAAA becomes
  // 0x00AAAAAA00AAAAAA.
  const UINT64 Pair = UINT64{std::bit_cast<UINT32>(Colour)} * 0x1'0000'0001;
  auto* Pixel = static_cast<UINT8*>(To);
  for (; Count >= RUN; Count -= RUN, Pixel += RUN * sizeof(PIXEL)) {
#pragma unroll
    for (UINTN Step = 0; Step < RUN; Step += 2) {
      // A pair may start at an address that is no multiple of 8, so it is stored with a fixed-size
      // memcpy rather than through a UINT64 pointer.
      __builtin_memcpy(Pixel + Step * sizeof(PIXEL), &Pair, sizeof(Pair));
    }
  }
  // Stores what the runs left over: of 131 pixels, two runs take 128, one pair takes 2 and the
  // last is stored alone.
  for (; Count >= 2; Count -= 2, Pixel += sizeof(Pair)) {
    __builtin_memcpy(Pixel, &Pair, sizeof(Pair));
  }
  if (Count != 0) {
    __builtin_memcpy(Pixel, &Colour, sizeof(Colour));
  }
}

void Fill(CORNER To, UINTN Width, UINTN Height, PIXEL Colour) {
  if (IsWholeRows(To, Width)) {
    FillPixels(To.Row(0), Width * Height, Colour);
    return;
  }
  for (UINTN Y = 0; Y < Height; ++Y) {
    FillPixels(To.Row(Y), Width, Colour);
  }
}

// The rectangles may overlap.
void Copy(CORNER To, CORNER From, UINTN Width, UINTN Height) {
  // Both sides must be free of gaps. Otherwise a single copy would overwrite pixels beside the
  // rectangle or shift every row after the first.
  if (IsWholeRows(To, Width) && IsWholeRows(From, Width)) {
    CopyMem(To.Row(0), From.Row(0), Width * Height * sizeof(PIXEL));
    return;
  }
  // When the target lies at the higher address, the last row goes first; top down, an overlapping
  // copy would overwrite source rows before reading them. Overlap within one row is left to
  // CopyMem.
  const bool BottomUp = To.Address > From.Address;
  for (UINTN Step = 0; Step < Height; ++Step) {
    const UINTN Y = BottomUp ? Height - 1 - Step : Step;
    CopyMem(To.Row(Y), From.Row(Y), Width * sizeof(PIXEL));
  }
}

}  // namespace

// The lambdas capture nothing, so they convert to the protocol's plain function pointers. Mode
// points into this very object, which therefore must stay where it is.
FrameBuffer::FrameBuffer()
    : EFI_GRAPHICS_OUTPUT_PROTOCOL{
          .QueryMode = [](auto* This, auto... Rest) { return static_cast<FrameBuffer*>(This)->Query(Rest...); },
          .SetMode = [](auto* This, auto... Rest) { return static_cast<FrameBuffer*>(This)->Select(Rest...); },
          .Blt = [](auto* This, auto... Rest) { return static_cast<FrameBuffer*>(This)->Transfer(Rest...); },
          .Mode = &State} {}

EFI_STATUS FrameBuffer::Open(PIXEL* Memory, std::span<const RESOLUTION> Resolutions) {
  // Only the span is kept, so the caller's array must outlive this object. With an empty one,
  // Select(0) returns EFI_UNSUPPORTED.
  Modes = Resolutions;
  State.MaxMode = static_cast<UINT32>(Modes.size());
  // Select overwrites Info in place, so this pointer stays valid across mode changes.
  State.Info = &Info;
  State.SizeOfInfo = sizeof(Info);
  State.FrameBufferBase = AddressOf(Memory);
  return Select(0);
}

// The result is a new pool allocation that passes to the caller.
EFI_STATUS FrameBuffer::Query(UINT32 Number, UINTN* SizeOfInfo, EFI_GRAPHICS_OUTPUT_MODE_INFORMATION** Result) const {
  if (Number >= Modes.size() || SizeOfInfo == nullptr || Result == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  *SizeOfInfo = sizeof(Info);
  *Result = PoolNew<EFI_GRAPHICS_OUTPUT_MODE_INFORMATION>(InfoOf(Modes[Number])).release();
  return *Result != nullptr ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS FrameBuffer::Select(UINT32 Number) {
  // A refused number leaves the current mode and its description untouched.
  if (Number >= Modes.size()) {
    return EFI_UNSUPPORTED;
  }
  Program(Modes[Number]);
  Info = InfoOf(Modes[Number]);
  State.Mode = Number;
  State.FrameBufferSize = Modes[Number].PixelCount() * sizeof(PIXEL);
  return EFI_SUCCESS;
}

EFI_STATUS FrameBuffer::Transfer(PIXEL* Buffer, EFI_GRAPHICS_OUTPUT_BLT_OPERATION Operation, UINTN SourceX,
                                 UINTN SourceY, UINTN DestinationX, UINTN DestinationY, UINTN Width, UINTN Height,
                                 UINTN Delta) const {
  const auto OnScreen = [&](UINTN X, UINTN Y) {
    return RangeFits(X, Width, Info.HorizontalResolution) && RangeFits(Y, Height, Info.VerticalResolution);
  };
  const bool ReadsScreen = Operation == EfiBltVideoToBltBuffer || Operation == EfiBltVideoToVideo;
  // A video to video transfer both reads and writes the screen, so both of its rectangles are
  // checked. One that does not fit is refused, not clipped.
  const bool WritesScreen = Operation != EfiBltVideoToBltBuffer;
  if (Operation > EfiBltVideoToVideo || Width == 0 || Height == 0 ||
      (Buffer == nullptr && Operation != EfiBltVideoToVideo) || (ReadsScreen && !OnScreen(SourceX, SourceY)) ||
      (WritesScreen && !OnScreen(DestinationX, DestinationY))) {
    return EFI_INVALID_PARAMETER;
  }

  const CORNER Screen{State.FrameBufferBase, Info.PixelsPerScanLine * sizeof(PIXEL)};
  // A Delta of 0 means rows packed Width pixels apart. DrawOnScreen passes its own, because it may
  // send fewer columns than its strip is wide.
  const CORNER Memory{AddressOf(Buffer), Delta != 0 ? Delta : Width * sizeof(PIXEL)};
  const CORNER To = (WritesScreen ? Screen : Memory).Moved(DestinationX, DestinationY);
  if (Operation == EfiBltVideoFill) {
    // A fill reads a single pixel from Buffer and ignores the source coordinates.
    Fill(To, Width, Height, *Buffer);
  } else {
    Copy(To, (ReadsScreen ? Screen : Memory).Moved(SourceX, SourceY), Width, Height);
  }
  return EFI_SUCCESS;
}

}  // namespace Console
