// The dispatcher, which runs the modules of every known volume as soon as they can run.
#pragma once

#include "Pei/Foundation.h"

namespace Ostrel {

void DispatcherDataInit(FOUNDATION_INSTANCE& Instance, const FOUNDATION_INSTANCE* OldInstance,
                        const EFI_SEC_PEI_HAND_OFF& SecCoreData);

// Returns when no module waits, or when a whole pass has run none. The call during which a module installs permanent
// memory never returns: the reloaded foundation calls again, and the pass goes on where it was.
void FoundationDispatcher(const EFI_SEC_PEI_HAND_OFF& SecCoreData, FOUNDATION_INSTANCE& Instance);

// Lets the running module ask to be run once more, from permanent memory.
EFI_STATUS FoundationRegisterForShadow(EFI_PEI_FILE_HANDLE FileHandle);

}  // namespace Ostrel
