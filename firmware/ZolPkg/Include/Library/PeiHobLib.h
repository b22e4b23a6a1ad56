// Building hand-off blocks. A builder that finds no room asserts, and then writes nothing.
#pragma once

#include <Library/HobLib.h>

// The walks of HobLib.h, as this phase calls them.
EFI_HOB_HANDOFF_INFO_TABLE* HobListStart();
inline constexpr auto& NextHobOfType = HobNextOfType;
inline constexpr auto& NextGuidHob = HobNextGuid;
inline constexpr auto& FirstGuidHob = HobFirstGuid;
EFI_HOB_GENERIC_HEADER* FirstHobOfType(EFI_HOB_TYPE Type);

// Only the header of the new block is filled in.
void* NewHob(EFI_HOB_TYPE Type, UINT16 Length);

void AddResourceHob(EFI_RESOURCE_TYPE ResourceType, EFI_RESOURCE_ATTRIBUTE_TYPE ResourceAttribute,
                    EFI_PHYSICAL_ADDRESS PhysicalStart, UINT64 ResourceLength);
void AddVolumeHob(EFI_PHYSICAL_ADDRESS BaseAddress, UINT64 Length);
void AddVolume2Hob(EFI_PHYSICAL_ADDRESS BaseAddress, UINT64 Length, const EFI_GUID* FvName, const EFI_GUID* FileName);
void AddCpuHob(UINT8 SizeOfMemorySpace, UINT8 SizeOfIoSpace);

// Both take whole pages.
void AddStackHob(EFI_PHYSICAL_ADDRESS BaseAddress, UINT64 Length);
void AddAllocationHob(EFI_PHYSICAL_ADDRESS BaseAddress, UINT64 Length, EFI_MEMORY_TYPE MemoryType);

// Both return the block's data. AddGuidHob leaves it as the memory was.
void* AddGuidHob(const EFI_GUID* Guid, UINTN DataLength);
void* AddGuidHobWithData(const EFI_GUID* Guid, const void* Data, UINTN DataLength);
