// The move of the stack and the heap into permanent memory.
#pragma once

#include "Pei/Foundation.h"

namespace Ostrel {

inline FIXED UINT32 PcdOstrelMaxStackSize = 128_KiB;

// Continues in the second run of FoundationMain. Both arguments lie on the stack and move with it. The frames below
// this call are never returned to, so none of them may have a destructor pending.
[[noreturn]] void SwitchToPermanentMemory(const EFI_SEC_PEI_HAND_OFF& SecCoreData, FOUNDATION_INSTANCE& Instance);

}  // namespace Ostrel
