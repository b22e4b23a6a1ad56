// The kinds of address range that Quennet describes.
#pragma once

#include <Library/PeiHobLib.h>

namespace Quennet {

inline constexpr EFI_RESOURCE_ATTRIBUTE_TYPE IO_ATTRIBUTES =
    EFI_RESOURCE_ATTRIBUTE_PRESENT | EFI_RESOURCE_ATTRIBUTE_INITIALIZED;
inline constexpr EFI_RESOURCE_ATTRIBUTE_TYPE MMIO_ATTRIBUTES =
    IO_ATTRIBUTES | EFI_RESOURCE_ATTRIBUTE_TESTED | EFI_RESOURCE_ATTRIBUTE_UNCACHEABLE;

inline void TestedMemoryHobAdd(UINT64 Base, UINT64 Size) {
  AddResourceHob(EFI_RESOURCE_SYSTEM_MEMORY, TESTED_MEMORY_ATTRIBUTES, Base, Size);
}

inline void UntestedMemoryHobAdd(UINT64 Base, UINT64 Size) {
  AddResourceHob(EFI_RESOURCE_SYSTEM_MEMORY, UNTESTED_MEMORY_ATTRIBUTES, Base, Size);
}

inline void MmioHobAdd(UINT64 Base, UINT64 Size) {
  AddResourceHob(EFI_RESOURCE_MEMORY_MAPPED_IO, MMIO_ATTRIBUTES, Base, Size);
}

inline void ReservedMemoryHobAdd(UINT64 Base, UINT64 Size) {
  AddResourceHob(EFI_RESOURCE_MEMORY_RESERVED, MMIO_ATTRIBUTES, Base, Size);
}

inline void TestedMemoryRangeHobAdd(UINT64 Start, UINT64 End) {
  TestedMemoryHobAdd(Start, End - Start);
}
inline void MmioRangeHobAdd(UINT64 Start, UINT64 End) {
  MmioHobAdd(Start, End - Start);
}

}  // namespace Quennet
