// The entry point of Quennet.efi.

#include <Library/PeimEntryPoint.h>

#include "Quennet/Platform.h"

extern "C" EFI_STATUS ImageEntry(EFI_PEI_FILE_HANDLE FileHandle, EFI_PEI_SERVICES** PeiServices) {
  return PeimModuleEntry(Quennet::PlatformModuleEntry, FileHandle, PeiServices);
}
