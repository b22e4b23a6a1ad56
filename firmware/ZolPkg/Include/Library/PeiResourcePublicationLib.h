// Giving the foundation its permanent memory.
#pragma once

#include <Base.h>

// Pages can be allocated at once. The foundation moves there when the calling module returns.
EFI_STATUS PublishPermanentMemory(EFI_PHYSICAL_ADDRESS MemoryBegin, UINT64 MemoryLength);
