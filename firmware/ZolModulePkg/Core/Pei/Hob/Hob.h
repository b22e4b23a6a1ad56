// The list of hand-off blocks, which is also the foundation's heap.
#pragma once

#include "Pei/Foundation.h"

namespace Ostrel {

// Starts a list at MemoryBegin, with the rest of the range as its free memory.
EFI_HOB_HANDOFF_INFO_TABLE* BuildHandoffTable(EFI_BOOT_MODE BootMode, EFI_PHYSICAL_ADDRESS MemoryBegin,
                                              UINT64 MemoryLength);

// Makes the copy in permanent memory the list. Addresses inside its blocks keep their values.
void RebaseHobList(FOUNDATION_INSTANCE& Instance);

EFI_STATUS FoundationGetHobList(EFI_PEI_SERVICES** PeiServices, void** HobList);
EFI_STATUS PeiCreateHob(EFI_PEI_SERVICES** PeiServices, EFI_HOB_TYPE Type, UINT16 Length, void** Hob);

}  // namespace Ostrel
