// The entry point of Semblar.efi.

#include <Library/PeimEntryPoint.h>

#include "Pei/Semblar.h"

extern "C" EFI_STATUS ImageEntry(EFI_PEI_FILE_HANDLE FileHandle, EFI_PEI_SERVICES** PeiServices) {
  return PeimModuleEntry(Semblar::StatusCodeModuleEntry, FileHandle, PeiServices);
}
