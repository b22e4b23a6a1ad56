// Access to PCI configuration space through the services table.
#pragma once

#include <Pi/PeiServices.h>

struct EFI_PEI_PCI_CFG2_PPI {
  EFI_STATUS (*Read)(EFI_PEI_SERVICES** PeiServices, const EFI_PEI_PCI_CFG2_PPI* This, UINT32 Width, UINT64 Address,
                     void* Buffer);
  EFI_STATUS (*Write)(EFI_PEI_SERVICES** PeiServices, const EFI_PEI_PCI_CFG2_PPI* This, UINT32 Width, UINT64 Address,
                      const void* Buffer);
  EFI_STATUS (*Modify)(EFI_PEI_SERVICES** PeiServices, const EFI_PEI_PCI_CFG2_PPI* This, UINT32 Width, UINT64 Address,
                       const void* SetBits, const void* ClearBits);
  UINT16 Segment;
};
