// What an image's handle says about it: where it came from, where it lies, and its options.
#pragma once

#include <Uefi/Memory.h>
#include <Uefi/Types.h>

inline constexpr UINT32 EFI_LOADED_IMAGE_PROTOCOL_REVISION = 0x1000;

struct EFI_LOADED_IMAGE_PROTOCOL {
  static constexpr EFI_GUID Guid = "5B1B31A1-9562-11D2-8E3F-00A0C969723B"_guid;

  UINT32 Revision;
  EFI_HANDLE ParentHandle;
  EFI_SYSTEM_TABLE* SystemTable;

  EFI_HANDLE DeviceHandle;
  const EFI_DEVICE_PATH_PROTOCOL* FilePath;  // What follows the device's own path.
  void* Reserved;

  UINT32 LoadOptionsSize;
  const void* LoadOptions;

  void* ImageBase;
  UINT64 ImageSize;
  EFI_MEMORY_TYPE ImageCodeType;
  EFI_MEMORY_TYPE ImageDataType;
  EFI_STATUS (*Unload)(EFI_HANDLE Image);
};
static_assert(sizeof(EFI_LOADED_IMAGE_PROTOCOL) == 96);

// The interface is the whole device path that the image was loaded by.
inline constexpr EFI_GUID EFI_LOADED_IMAGE_DEVICE_PATH_PROTOCOL_GUID = "BC62157E-3E33-4FEC-9920-2D3B36D750DF"_guid;
