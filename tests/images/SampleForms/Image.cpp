// The entry point of the executable.
#include "SampleForms/SampleForms.h"

extern "C" EFI_STATUS SampleFormsEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* SystemTable) {
  return DriverImageEntry(SampleForms::gImage, ImageHandle, SystemTable);
}
