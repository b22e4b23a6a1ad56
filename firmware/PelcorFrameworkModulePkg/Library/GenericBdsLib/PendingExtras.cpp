// Legacy boot and the performance record, doing nothing until they are written.

#include <Library/GenericBdsLib/Legacy.h>
#include <Library/GenericBdsLib/Logo.h>
#include <Library/GenericBdsLib/Performance.h>

EFI_STATUS PruneLegacyBootOptions() {
  return EFI_NOT_FOUND;
}

EFI_STATUS RegisterNewLegacyDevices() {
  return EFI_NOT_FOUND;
}

EFI_STATUS RefreshLegacyDevOrder() {
  return EFI_NOT_FOUND;
}

EFI_STATUS BootLegacyOption(const BDS_OPTION_RECORD& /*Option*/) {
  return EFI_UNSUPPORTED;
}

void ReservePerfDataArea() {}

void WritePerfDataRecord(EFI_EVENT /*Event*/, void* /*Context*/) {}

EFI_STATUS ShowBootLogo(const EFI_GUID& /*LogoFileGuid*/) {
  return EFI_UNSUPPORTED;
}

EFI_STATUS RestoreTextCursor() {
  return EFI_SUCCESS;
}
