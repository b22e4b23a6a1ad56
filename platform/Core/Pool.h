// Memory by the byte, on top of the pages.
#pragma once

#include <Uefi/Memory.h>

namespace Core {

EFI_STATUS AllocatePool(EFI_MEMORY_TYPE Type, UINTN Size, void** Buffer);
EFI_STATUS FreePool(void* Buffer);

}  // namespace Core
