// The entry point of Halvane.efi.

#include "Halvane/BdsEntry.h"

extern "C" EFI_STATUS HalvaneEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* SystemTable) {
  return DriverImageEntry(Halvane::gHalvaneImage, ImageHandle, SystemTable);
}
