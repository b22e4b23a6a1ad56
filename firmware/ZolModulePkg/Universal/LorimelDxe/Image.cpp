// The entry point of the form browser's executable.
#include "LorimelDxe/Browser/Driver.h"

extern "C" EFI_STATUS LorimelEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* SystemTable) {
  return DriverImageEntry(Lorimel::gLorimelImage, ImageHandle, SystemTable);
}
