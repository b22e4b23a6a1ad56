// The PPI database, through which modules find and wait for each other.
#pragma once

#include "Pei/Foundation.h"

namespace Ostrel {

void PpiServicesInit(FOUNDATION_INSTANCE& Instance, const FOUNDATION_INSTANCE* OldInstance);

// An entry with the wrong flags undoes the whole call. A full table keeps what fitted, but runs no callback for it.
EFI_STATUS FoundationInstallPpi(EFI_PEI_SERVICES** PeiServices, const EFI_PEI_PPI_DESCRIPTOR* PpiList);
EFI_STATUS FoundationNotifyPpi(EFI_PEI_SERVICES** PeiServices, const EFI_PEI_NOTIFY_DESCRIPTOR* NotifyList);

// Runs the callback notifies again, but no dispatch notify.
EFI_STATUS FoundationReInstallPpi(EFI_PEI_SERVICES** PeiServices, const EFI_PEI_PPI_DESCRIPTOR* OldPpi,
                                  const EFI_PEI_PPI_DESCRIPTOR* NewPpi);

EFI_STATUS FoundationLocatePpi(EFI_PEI_SERVICES** PeiServices, const EFI_GUID* Guid, UINTN Instance,
                               const EFI_PEI_PPI_DESCRIPTOR** PpiDescriptor, const void** Ppi);

// Runs each dispatch notify for each PPI of its GUID that it has not met yet, those that it brings about included.
void RunDispatchNotifies(FOUNDATION_INSTANCE& Instance);

// Makes the descriptors and PPIs that lay in temporary memory known at their new addresses.
void RebasePpiPointers(const EFI_SEC_PEI_HAND_OFF& SecCoreData, FOUNDATION_INSTANCE& Instance);

}  // namespace Ostrel
