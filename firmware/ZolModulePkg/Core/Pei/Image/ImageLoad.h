// Turning a module's file into an entry point.
#pragma once

#include "Pei/Foundation.h"

namespace Ostrel {

// Whether a file's TE section is looked for before its PE32 section.
inline FIXED bool PcdOstrelSearchTeFirst = true;

struct LOADED_PEIM {
  EFI_PHYSICAL_ADDRESS EntryPoint;
  UINT32 AuthenticationState;  // Anything but zero keeps the module from running.
};

// Installs the foundation's own load-file PPI, ahead of any other.
void ImageServicesInit(FOUNDATION_INSTANCE& Instance, const FOUNDATION_INSTANCE* OldInstance);

// Asks each load-file PPI in turn. An image that is loaded for shadowing must have relocations.
EFI_STATUS LoadPeimImage(EFI_PEI_FILE_HANDLE FileHandle, PeimState State, LOADED_PEIM& Peim);

}  // namespace Ostrel
