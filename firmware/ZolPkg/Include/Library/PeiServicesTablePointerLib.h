// Where PEI code finds its services: in the eight bytes below the interrupt descriptor table.
//
// The pointer changes when the foundation moves to permanent memory, so it is read at every use and never kept.
#pragma once

#include <Pi/PeiServices.h>

EFI_PEI_SERVICES** GetServicesPointer();

// For the foundation alone.
void SetServicesPointer(EFI_PEI_SERVICES** PeiServicesTablePointer);
