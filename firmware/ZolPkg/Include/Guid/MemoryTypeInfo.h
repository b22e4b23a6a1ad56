// How many pages of each memory type a boot needs. The PEI phase passes its estimate in a HOB, the DXE core publishes
// what is in use as a configuration table, and boot device selection keeps the next estimate in a variable.
#pragma once

#include <Uefi/Memory.h>

inline constexpr EFI_GUID MEMORY_TYPE_INFO_VENDOR_GUID = "4C19049F-4137-4DD3-9C10-8B97A83FFDFA"_guid;

// A table ends with the entry whose type is EfiMaxMemoryType.
struct MEMORY_TYPE_INFO_ENTRY {
  UINT32 MemoryType;
  UINT32 PageCount;
};
static_assert(sizeof(MEMORY_TYPE_INFO_ENTRY) == 8);
