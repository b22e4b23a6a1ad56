// A driver that calls each of the form browser's two protocols once, and reports the answers.
#include <Library/DebugLib.h>
#include <Library/DriverEntryPoint.h>
#include <Library/ProtocolLib.h>
#include <Protocol/FormBrowser2.h>
#include <Protocol/FormBrowserControl.h>

namespace {

EFI_STATUS Probe(EFI_HANDLE /*ImageHandle*/, EFI_SYSTEM_TABLE* /*SystemTable*/) {
  const auto* Browser = LocateProtocol<EFI_FORM_BROWSER2_PROTOCOL>();
  const auto* Control = LocateProtocol<FORM_BROWSER_CONTROL_PROTOCOL>();
  ASSERT(Browser != nullptr && Control != nullptr);

  UINTN Size = 0;
  CHAR16 Text = 0;
  const EFI_INPUT_KEY SaveKey{.ScanCode = SCAN_F10};
  DEBUG(ERRLVL_INFO, "Probe: callback %r, unbinding F10 %r\n",
        Browser->BrowserCallback(Browser, &Size, &Text, true, nullptr, nullptr),
        Control->RegisterBrowserHotKey(&SaveKey, KEY_ACTION_UNREGISTER, 0, nullptr));
  return EFI_SUCCESS;
}

constexpr EFI_IMAGE_ENTRY_POINT CONSTRUCTORS[] = {DebugPortLibInit, BootServicesTableInit};
constexpr DRIVER_IMAGE IMAGE{.Constructors = CONSTRUCTORS, .Entry = Probe};

}  // namespace

extern "C" EFI_STATUS BrowserProbeEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* SystemTable) {
  return DriverImageEntry(IMAGE, ImageHandle, SystemTable);
}
