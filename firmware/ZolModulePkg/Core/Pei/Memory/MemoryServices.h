// Permanent memory, pages and pool. Nothing is ever freed in this phase.
#pragma once

#include "Pei/Foundation.h"

namespace Ostrel {

void MemoryServicesInit(FOUNDATION_INSTANCE& Instance, const EFI_SEC_PEI_HAND_OFF& SecCoreData,
                        const FOUNDATION_INSTANCE* OldInstance);

// Only records the range. The dispatcher moves there when the calling module has returned.
EFI_STATUS PeiInstallPeiMemory(EFI_PEI_SERVICES** PeiServices, EFI_PHYSICAL_ADDRESS MemoryBegin, UINT64 MemoryLength);

EFI_STATUS FoundationAllocatePages(EFI_PEI_SERVICES** PeiServices, EFI_MEMORY_TYPE MemoryType, UINTN Pages,
                                   EFI_PHYSICAL_ADDRESS* Memory);
EFI_STATUS FoundationAllocatePool(EFI_PEI_SERVICES** PeiServices, UINTN Size, void** Buffer);

}  // namespace Ostrel
