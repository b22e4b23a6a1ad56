// A driver that keeps the start-up screen for a test to look at: once the logo is up, the next clearing halts instead.
#include <Library/DebugLib.h>
#include <Library/DriverEntryPoint.h>
#include <Library/Hardware.h>
#include <Library/UefiLib.h>
#include <Protocol/BootPlatform.h>

namespace {

EFI_STATUS Hold(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* /*This*/) {
  DEBUG(ERRLVL_INFO, "Holding the screen\n");
  CpuHaltForever();
}

EFI_STATUS ReportLogoArea(BOOT_LOGO_AREA_PROTOCOL* /*This*/, const EFI_GRAPHICS_OUTPUT_BLT_PIXEL* /*Pixels*/, UINTN X,
                          UINTN Y, UINTN Width, UINTN Height) {
  DEBUG(ERRLVL_INFO, "Logo of %d x %d at %d, %d\n", Width, Height, X, Y);
  gST->ConOut->ClearScreen = Hold;
  return EFI_SUCCESS;
}

constexpr BOOT_LOGO_AREA_PROTOCOL LOGO_AREA{ReportLogoArea};

constexpr EFI_IMAGE_ENTRY_POINT CONSTRUCTORS[] = {DebugPortLibInit, BootServicesTableInit};
constexpr DRIVER_IMAGE IMAGE{.Constructors = CONSTRUCTORS,
                             .Entry = [](auto...) { return InstallOnNewHandle(&LOGO_AREA); }};

}  // namespace

extern "C" EFI_STATUS ScreenHolderEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* SystemTable) {
  return DriverImageEntry(IMAGE, ImageHandle, SystemTable);
}
