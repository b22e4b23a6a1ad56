// Memory in the pre-memory phase. A failure gives null, and nothing is ever freed.
#pragma once

#include <Uefi/Memory.h>

// Pages exist once permanent memory has been installed. Without a type they are boot services data.
void* AllocPagesOfType(EFI_MEMORY_TYPE MemoryType, UINTN Pages);
void* AllocPages(UINTN Pages);

// Alignment is a power of two, or zero for none. The pages that it wastes stay allocated.
void* AllocAlignedPagesOfType(EFI_MEMORY_TYPE MemoryType, UINTN Pages, UINTN Alignment);
void* AllocAlignedPages(UINTN Pages, UINTN Alignment);

// Pool is a hand-off block: it holds less than 64 KiB, and it moves when the phase moves to permanent memory.
inline constexpr UINTN MAX_PEI_POOL_SIZE = 0xFFF0;
void* AllocPool(UINTN AllocationSize);
void* AllocZeroedPool(UINTN AllocationSize);
void* AllocCopiedPool(UINTN AllocationSize, const void* Buffer);

// A hand-off block has no memory type, so these take whole pages.
void* AllocPoolOfType(EFI_MEMORY_TYPE MemoryType, UINTN AllocationSize);
void* AllocRuntimePool(UINTN AllocationSize);
