// Memory types, attributes and the memory map.
#pragma once

#include <Uefi/Types.h>

enum EFI_MEMORY_TYPE : UINT32 {
  EfiReservedMemoryType,
  EfiLoaderCode,
  EfiLoaderData,
  EfiBootServicesCode,
  EfiBootServicesData,
  EfiRuntimeServicesCode,
  EfiRuntimeServicesData,
  EfiConventionalMemory,
  EfiUnusableMemory,
  EfiACPIReclaimMemory,
  EfiACPIMemoryNVS,
  EfiMemoryMappedIO,
  EfiMemoryMappedIOPortSpace,
  EfiPalCode,
  EfiMaxMemoryType,
};

// Types from this one up belong to the machine's maker and to operating systems.
inline constexpr UINT32 EFI_FIRST_VENDOR_MEMORY_TYPE = 0x7000'0000;

enum EFI_ALLOCATE_TYPE : UINT32 { AllocateAnyPages, AllocateMaxAddress, AllocateAddress, MaxAllocateType };

inline constexpr UINT64 EFI_MEMORY_UC = 0x0001;
inline constexpr UINT64 EFI_MEMORY_WC = 0x0002;
inline constexpr UINT64 EFI_MEMORY_WT = 0x0004;
inline constexpr UINT64 EFI_MEMORY_WB = 0x0008;
inline constexpr UINT64 EFI_MEMORY_UCE = 0x0010;
inline constexpr UINT64 EFI_MEMORY_WP = 0x1000;
inline constexpr UINT64 EFI_MEMORY_RP = 0x2000;
inline constexpr UINT64 EFI_MEMORY_XP = 0x4000;
inline constexpr UINT64 EFI_MEMORY_RUNTIME = 1ULL << 63;

inline constexpr UINT32 EFI_MEMORY_DESCRIPTOR_VERSION = 1;

// A memory map is walked by the descriptor size that comes with it, which can be larger than this record.
struct EFI_MEMORY_DESCRIPTOR {
  EFI_MEMORY_TYPE Type;
  EFI_PHYSICAL_ADDRESS PhysicalStart;
  EFI_VIRTUAL_ADDRESS VirtualStart;
  UINT64 NumberOfPages;
  UINT64 Attribute;
};
static_assert(sizeof(EFI_MEMORY_DESCRIPTOR) == 40);
