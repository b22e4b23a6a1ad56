// How a PEI module starts: its library constructors, then its own entry function.
#pragma once

#include <Pi/PeiServices.h>

// The lowest revision of the services that a module accepts. Zero accepts all.
inline FIXED UINT32 _gPeimRevision = 0;

// Each module's Image.cpp binds its entry function to the entry point of the executable through this.
EFI_STATUS PeimModuleEntry(EFI_PEIM_ENTRY_POINT Entry, EFI_PEI_FILE_HANDLE FileHandle, EFI_PEI_SERVICES** PeiServices);

// The constructors are the same in every PEI image, the foundation included.
void PeiLibraryConstructorsRun();
