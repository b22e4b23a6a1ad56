// The PEI module that ends the PEI phase by starting the DXE core.
#pragma once

#include <Pi/PeiServices.h>

namespace Loader {

// Installs the PPI that the foundation calls last.
EFI_STATUS Entry(EFI_PEI_FILE_HANDLE FileHandle, EFI_PEI_SERVICES** PeiServices);

}  // namespace Loader
