// One way to draw, whichever of the two protocols the console has.

#include <Library/GenericBdsLib/GraphicsScreen.h>
#include <Library/UefiLib.h>

GraphicsScreen::GraphicsScreen() : Graphics{ProtocolOn<EFI_GRAPHICS_OUTPUT_PROTOCOL>(gST->ConsoleOutHandle)} {
  if (Graphics == nullptr && PcdUgaDrawFallback) {
    Uga = ProtocolOn<EFI_UGA_DRAW_PROTOCOL>(gST->ConsoleOutHandle);
  }
}

std::optional<PIXEL_SIZE> GraphicsScreen::Size() const {
  if (Graphics != nullptr) {
    return PIXEL_SIZE{Graphics->Mode->Info->HorizontalResolution, Graphics->Mode->Info->VerticalResolution};
  }
  UINT32 Width = 0;
  UINT32 Height = 0;
  UINT32 Unused = 0;
  if (Uga == nullptr || EFI_ERROR(Uga->GetMode(Uga, &Width, &Height, &Unused, &Unused))) {
    return std::nullopt;
  }
  return PIXEL_SIZE{Width, Height};
}

EFI_STATUS GraphicsScreen::Blt(PIXEL* Pixels, EFI_GRAPHICS_OUTPUT_BLT_OPERATION Operation, PIXEL_AREA Area) const {
  constexpr PIXEL_AREA BUFFER_CORNER{};
  const bool Reads = Operation == EfiBltVideoToBltBuffer;
  const PIXEL_AREA From = Reads ? Area : BUFFER_CORNER;
  const PIXEL_AREA To = Reads ? BUFFER_CORNER : Area;
  const auto Transfer = [&](auto* Device) {
    return Device->Blt(Device, Pixels, Operation, From.X, From.Y, To.X, To.Y, Area.Width, Area.Height,
                       Area.Width * sizeof(PIXEL));
  };
  return Graphics != nullptr ? Transfer(Graphics) : Transfer(Uga);
}
