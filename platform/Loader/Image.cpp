// The entry point of the DXE loader.
#include <Library/PeimEntryPoint.h>

#include "Loader/Loader.h"

extern "C" EFI_STATUS DxeLoaderEntry(EFI_PEI_FILE_HANDLE FileHandle, EFI_PEI_SERVICES** PeiServices) {
  return PeimModuleEntry(Loader::Entry, FileHandle, PeiServices);
}
