// The entry point of Dorvash.efi.

#include <Library/PeimEntryPoint.h>

#include "Pei/Pcd.h"

extern "C" EFI_STATUS ImageEntry(EFI_PEI_FILE_HANDLE FileHandle, EFI_PEI_SERVICES** PeiServices) {
  return PeimModuleEntry(Dorvash::PcdModuleEntry, FileHandle, PeiServices);
}
