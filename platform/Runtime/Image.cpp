// The entry point of Runtime.efi.
#include "Runtime/Runtime.h"

extern "C" EFI_STATUS RuntimeEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* SystemTable) {
  return DriverImageEntry(Runtime::IMAGE, ImageHandle, SystemTable);
}
