// Puts the logo or the platform's badges on the screen, and tells the platform which area they cover.

#include <Library/DxeServicesLib.h>
#include <Library/GenericBdsLib/GraphicsScreen.h>
#include <Library/GenericBdsLib/Logo.h>
#include <Library/ProtocolLib.h>
#include <Pi/FirmwareVolume.h>
#include <Protocol/SimpleTextOutput.h>

namespace {

using PIXEL = GraphicsScreen::PIXEL;

// Where the middle of the logo lies in the quiet layout, in thousandths of the screen's height.
constexpr UINT32 QUIET_LAYOUT_LEVEL = 382;

struct BADGE {
  PoolPtr<UINT8> Image{};
  UINTN ImageSize = 0;
  BADGE_PLACEMENT Placement{};
  // The distances from the edges that the placement names.
  UINTN X = 0;
  UINTN Y = 0;
};

// The differences wrap for an image that does not fit, which puts it far off the screen.
PIXEL_AREA PlaceBadge(const BADGE& Badge, PIXEL_SIZE Image, PIXEL_SIZE Screen) {
  const UINTN Left = Badge.X;
  const UINTN Centre = (Screen.Width - Image.Width) / 2;
  const UINTN Right = Screen.Width - Image.Width - Badge.X;
  const UINTN Top = Badge.Y;
  const UINTN Middle = (Screen.Height - Image.Height) / 2;
  const UINTN Bottom = Screen.Height - Image.Height - Badge.Y;
  const UINTN Raised = static_cast<UINT32>(Screen.Height * QUIET_LAYOUT_LEVEL) / 1000 - Image.Height / 2;

  const auto At = [&](UINTN X, UINTN Y) { return PIXEL_AREA{X, Y, Image.Width, Image.Height}; };
  switch (Badge.Placement) {
    case BADGE_PLACEMENT::CentreTop: return At(Centre, Top);
    case BADGE_PLACEMENT::RightTop: return At(Right, Top);
    case BADGE_PLACEMENT::CentreRight: return At(Right, Middle);
    case BADGE_PLACEMENT::RightBottom: return At(Right, Bottom);
    case BADGE_PLACEMENT::CentreBottom: return At(Centre, Bottom);
    case BADGE_PLACEMENT::LeftBottom: return At(Left, Bottom);
    case BADGE_PLACEMENT::CentreLeft: return At(Left, Middle);
    case BADGE_PLACEMENT::Centre: return At(Centre, Middle);
    case BADGE_PLACEMENT::QuietLayout: return At(Centre, Raised);
    default: return At(Left, Top);
  }
}

PIXEL_AREA Enclosing(PIXEL_AREA First, PIXEL_AREA Second) {
  const UINTN X = std::min(First.X, Second.X);
  const UINTN Y = std::min(First.Y, Second.Y);
  return {X, Y, std::max(First.X + First.Width, Second.X + Second.Width) - X,
          std::max(First.Y + First.Height, Second.Y + Second.Height) - Y};
}

class LogoPainter {
 public:
  LogoPainter(GraphicsScreen Screen, PIXEL_SIZE ScreenSize) : Screen{Screen}, ScreenSize{ScreenSize} {}

  EFI_STATUS DrawFile(const EFI_GUID& FileGuid) {
    BADGE Logo{.Placement = PcdQuietLogoLayout ? BADGE_PLACEMENT::QuietLayout : BADGE_PLACEMENT::Centre};
    const EFI_STATUS Status = AnyFvSectionRead(&FileGuid, EFI_SECTION_RAW, 0, OutPtr{Logo.Image}, &Logo.ImageSize);
    return EFI_ERROR(Status) ? EFI_UNSUPPORTED : Draw(Logo);
  }

  // Passes over those that cannot be drawn. Returns the failure that ends the platform's list.
  EFI_STATUS DrawBadges(BADGING_IMAGE_PROTOCOL* Badging) {
    for (UINT32 Instance = 0;;) {
      BADGE Badge;
      UINT32 Format = 0;
      UINT8* Image = nullptr;
      RETURN_IF_ERROR(Badging->FetchBadgingImage(Badging, &Instance, &Format, &Image, &Badge.ImageSize,
                                                 &Badge.Placement, &Badge.X, &Badge.Y));
      Badge.Image.reset(Image);
      if (Format == BADGE_FORMAT_BMP) {
        Draw(Badge);
      }
    }
  }

  [[nodiscard]] bool HasDrawn() const { return Covered.has_value(); }

  EFI_STATUS ReportTo(BOOT_LOGO_AREA_PROTOCOL* LogoArea) {
    const PIXEL_AREA Area = Covered.value_or(PIXEL_AREA{});
    if (!CoveredPixels) {
      RETURN_IF_ERROR(ReadBack(Area));
    }
    LogoArea->ReportLogoArea(LogoArea, CoveredPixels.get(), Area.X, Area.Y, Area.Width, Area.Height);
    return EFI_SUCCESS;
  }

 private:
  EFI_STATUS Draw(const BADGE& Badge) {
    PoolPtr<PIXEL[]> Pixels;
    UINTN PixelsSize = 0;
    PIXEL_SIZE Size{};
    RETURN_IF_ERROR(
        BmpToBltBuffer({Badge.Image.get(), Badge.ImageSize}, OutPtr{Pixels}, &PixelsSize, &Size.Height, &Size.Width));

    const PIXEL_AREA Area = PlaceBadge(Badge, Size, ScreenSize);
    if (static_cast<INTN>(Area.X) < 0 || static_cast<INTN>(Area.Y) < 0) {
      return EFI_SUCCESS;
    }
    RETURN_IF_ERROR(Screen.Draw(Area, Pixels.get()));
    CoveredPixels = Covered ? nullptr : std::move(Pixels);
    Covered = Enclosing(Covered.value_or(Area), Area);
    return EFI_SUCCESS;
  }

  EFI_STATUS ReadBack(PIXEL_AREA Area) {
    UINTN Size = 0;
    if (__builtin_mul_overflow(Area.Width, Area.Height, &Size) || Size > MAX_UINTN / sizeof(PIXEL)) {
      return EFI_UNSUPPORTED;
    }
    CoveredPixels = PoolNewArray<PIXEL>(Size);
    return CoveredPixels ? Screen.Read(Area, CoveredPixels.get()) : EFI_OUT_OF_RESOURCES;
  }

  GraphicsScreen Screen;
  PIXEL_SIZE ScreenSize;
  std::optional<PIXEL_AREA> Covered;
  PoolPtr<PIXEL[]> CoveredPixels;  // Those of a single image are at hand; those of several are read from the screen.
};

}  // namespace

EFI_STATUS ShowBootLogo(const EFI_GUID& LogoFileGuid) {
  const GraphicsScreen Screen;
  if (!Screen) {
    return EFI_UNSUPPORTED;
  }
  gST->ConOut->EnableCursor(gST->ConOut, false);
  const std::optional ScreenSize = Screen.Size();
  if (!ScreenSize) {
    return EFI_UNSUPPORTED;
  }

  LogoPainter Painter{Screen, *ScreenSize};
  auto* Badging = LocateProtocol<BADGING_IMAGE_PROTOCOL>();
  const EFI_STATUS Status = Badging != nullptr ? Painter.DrawBadges(Badging) : Painter.DrawFile(LogoFileGuid);
  auto* LogoArea = LocateProtocol<BOOT_LOGO_AREA_PROTOCOL>();
  return LogoArea != nullptr && Painter.HasDrawn() ? Painter.ReportTo(LogoArea) : Status;
}

EFI_STATUS RestoreTextCursor() {
  gST->ConOut->EnableCursor(gST->ConOut, true);
  return EFI_SUCCESS;
}
