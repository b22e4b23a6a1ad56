// The memory map, and whole pages out of it.
#pragma once

#include <Guid/MemoryTypeInfo.h>
#include <Uefi/Memory.h>

namespace Core {

// Gives the pages from Start up to End a type, whatever they had. It touches none of them.
EFI_STATUS DescribePages(EFI_PHYSICAL_ADDRESS Start, EFI_PHYSICAL_ADDRESS End, EFI_MEMORY_TYPE Type);

// Adds free RAM where the map has nothing yet.
EFI_STATUS AddFreePages(EFI_PHYSICAL_ADDRESS Start, UINT64 Length);

bool IsAllocatableType(EFI_MEMORY_TYPE Type);

// Changes with every change of the map.
UINTN MemoryMapKey();

// The pages in use for each type, always up to date.
MEMORY_TYPE_INFO_ENTRY* MemoryUsageTable();

EFI_STATUS AllocatePages(EFI_ALLOCATE_TYPE How, EFI_MEMORY_TYPE Type, UINTN Pages, EFI_PHYSICAL_ADDRESS* Memory);
EFI_STATUS FreePages(EFI_PHYSICAL_ADDRESS Memory, UINTN Pages);
EFI_STATUS GetMemoryMap(UINTN* MapSize, EFI_MEMORY_DESCRIPTOR* Map, UINTN* MapKey, UINTN* DescriptorSize,
                        UINT32* DescriptorVersion);

}  // namespace Core
