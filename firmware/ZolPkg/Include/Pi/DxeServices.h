// The PI DXE services table: the maps of memory and I/O space, and the driver dispatcher.
#pragma once

#include <Uefi/Types.h>

enum EFI_GCD_MEMORY_TYPE : UINT32 {
  EfiGcdMemoryTypeNonExistent,
  EfiGcdMemoryTypeReserved,
  EfiGcdMemoryTypeSystemMemory,
  EfiGcdMemoryTypeMemoryMappedIo,
};

enum EFI_GCD_IO_TYPE : UINT32 { EfiGcdIoTypeNonExistent, EfiGcdIoTypeReserved, EfiGcdIoTypeIo };

enum EFI_GCD_ALLOCATE_TYPE : UINT32 {
  EfiGcdAllocateAnySearchBottomUp,
  EfiGcdAllocateMaxAddressSearchBottomUp,
  EfiGcdAllocateAddress,
  EfiGcdAllocateAnySearchTopDown,
  EfiGcdAllocateMaxAddressSearchTopDown,
};

struct EFI_GCD_MEMORY_SPACE_DESCRIPTOR {
  EFI_PHYSICAL_ADDRESS BaseAddress;
  UINT64 Length;
  UINT64 Capabilities;
  UINT64 Attributes;
  EFI_GCD_MEMORY_TYPE GcdMemoryType;
  EFI_HANDLE ImageHandle;
  EFI_HANDLE DeviceHandle;
};
static_assert(sizeof(EFI_GCD_MEMORY_SPACE_DESCRIPTOR) == 56);

struct EFI_GCD_IO_SPACE_DESCRIPTOR {
  EFI_PHYSICAL_ADDRESS BaseAddress;
  UINT64 Length;
  EFI_GCD_IO_TYPE GcdIoType;
  EFI_HANDLE ImageHandle;
  EFI_HANDLE DeviceHandle;
};
static_assert(sizeof(EFI_GCD_IO_SPACE_DESCRIPTOR) == 40);

inline constexpr UINT64 EFI_DXE_SERVICES_SIGNATURE = Signature64("DXE_SERV");
inline constexpr UINT32 EFI_DXE_SERVICES_REVISION = 1 << 16 | 20;

struct EFI_DXE_SERVICES {
  // Names the table among the system table's configuration tables.
  static constexpr EFI_GUID Guid = "05AD34BA-6F02-4214-952E-4DA0398E2BB9"_guid;

  EFI_TABLE_HEADER Hdr;

  EFI_STATUS (*AddMemorySpace)(EFI_GCD_MEMORY_TYPE Type, EFI_PHYSICAL_ADDRESS Base, UINT64 Length, UINT64 Capabilities);
  EFI_STATUS (*AllocateMemorySpace)(EFI_GCD_ALLOCATE_TYPE How, EFI_GCD_MEMORY_TYPE Type, UINTN Alignment, UINT64 Length,
                                    EFI_PHYSICAL_ADDRESS* Base, EFI_HANDLE Image, EFI_HANDLE Device);
  EFI_STATUS (*FreeMemorySpace)(EFI_PHYSICAL_ADDRESS Base, UINT64 Length);
  EFI_STATUS (*RemoveMemorySpace)(EFI_PHYSICAL_ADDRESS Base, UINT64 Length);
  EFI_STATUS (*GetMemorySpaceDescriptor)(EFI_PHYSICAL_ADDRESS Base, EFI_GCD_MEMORY_SPACE_DESCRIPTOR* Descriptor);
  EFI_STATUS (*SetMemorySpaceAttributes)(EFI_PHYSICAL_ADDRESS Base, UINT64 Length, UINT64 Attributes);
  EFI_STATUS (*GetMemorySpaceMap)(UINTN* Count, EFI_GCD_MEMORY_SPACE_DESCRIPTOR** Map);

  EFI_STATUS (*AddIoSpace)(EFI_GCD_IO_TYPE Type, EFI_PHYSICAL_ADDRESS Base, UINT64 Length);
  EFI_STATUS (*AllocateIoSpace)(EFI_GCD_ALLOCATE_TYPE How, EFI_GCD_IO_TYPE Type, UINTN Alignment, UINT64 Length,
                                EFI_PHYSICAL_ADDRESS* Base, EFI_HANDLE Image, EFI_HANDLE Device);
  EFI_STATUS (*FreeIoSpace)(EFI_PHYSICAL_ADDRESS Base, UINT64 Length);
  EFI_STATUS (*RemoveIoSpace)(EFI_PHYSICAL_ADDRESS Base, UINT64 Length);
  EFI_STATUS (*GetIoSpaceDescriptor)(EFI_PHYSICAL_ADDRESS Base, EFI_GCD_IO_SPACE_DESCRIPTOR* Descriptor);
  EFI_STATUS (*GetIoSpaceMap)(UINTN* Count, EFI_GCD_IO_SPACE_DESCRIPTOR** Map);

  EFI_STATUS (*Dispatch)();
  EFI_STATUS (*Schedule)(EFI_HANDLE Volume, const EFI_GUID* DriverName);
  EFI_STATUS (*Trust)(EFI_HANDLE Volume, const EFI_GUID* DriverName);
  EFI_STATUS (*ProcessFirmwareVolume)(const void* VolumeHeader, UINTN Size, EFI_HANDLE* Volume);
};
static_assert(sizeof(EFI_DXE_SERVICES) == 160);
