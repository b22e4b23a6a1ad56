// The entry of the PEI foundation.
#pragma once

#include "Pei/Foundation.h"

namespace Ostrel {

// Entered from the reset code, on a stack in temporary memory. PpiList may be null.
extern "C" [[noreturn]] void FoundationModuleEntry(const EFI_SEC_PEI_HAND_OFF* SecCoreData,
                                                   const EFI_PEI_PPI_DESCRIPTOR* PpiList);

// Runs three times in a boot, each run inside the one before, and never returns:
//   1. without OldInstance, in temporary memory, until a module installs permanent memory;
//   2. on the moved stack, only to rebase the instance's pointers and to load this image into permanent memory;
//   3. in that copy of the image, to finish the dispatch and to start the driver phase.
void FoundationMain(const EFI_SEC_PEI_HAND_OFF* SecCoreData, const EFI_PEI_PPI_DESCRIPTOR* PpiList,
                    FOUNDATION_INSTANCE* OldInstance);

// What follows a call that must not return.
[[noreturn]] void FoundationHalt();

// The services of the image that is running.
extern const EFI_PEI_SERVICES SERVICE_TABLE_TEMPLATE;

}  // namespace Ostrel
