// Access to the files and sections of a firmware volume.
#pragma once

#include <Base.h>
#include <Uefi/Types.h>

inline constexpr UINT64 EFI_FV2_READ_STATUS = 0x04;

// The two readers allocate from the pool when *Buffer is null, and otherwise fill the *BufferSize bytes that are there.
struct EFI_FIRMWARE_VOLUME2_PROTOCOL {
  static constexpr EFI_GUID Guid = "220E73B6-6BDB-4413-8405-B974B108619A"_guid;
  using Self = const EFI_FIRMWARE_VOLUME2_PROTOCOL;

  EFI_STATUS (*GetVolumeAttributes)(Self* This, UINT64* Attributes);
  EFI_STATUS (*SetVolumeAttributes)(Self* This, UINT64* Attributes);
  // With a null Buffer it only reports the file's size, type and attributes.
  EFI_STATUS (*ReadFile)(Self* This, const EFI_GUID* Name, void** Buffer, UINTN* BufferSize, UINT8* FoundType,
                         UINT32* FileAttributes, UINT32* AuthenticationStatus);
  EFI_STATUS (*ReadSection)(Self* This, const EFI_GUID* Name, UINT8 SectionType, UINTN SectionInstance, void** Buffer,
                            UINTN* BufferSize, UINT32* AuthenticationStatus);
  EFI_STATUS (*WriteFile)(Self* This, UINT32 FileCount, UINT32 WritePolicy, const void* FileData);
  // Key is KeySize bytes, zeroed for the first call. *FileType is the type to look for, or 0 for any.
  EFI_STATUS (*GetNextFile)(Self* This, void* Key, UINT8* FileType, EFI_GUID* Name, UINT32* Attributes, UINTN* Size);
  UINT32 KeySize;
  EFI_HANDLE ParentHandle;
  EFI_STATUS (*GetInfo)(Self* This, const EFI_GUID* InformationType, UINTN* BufferSize, void* Buffer);
  EFI_STATUS (*SetInfo)(Self* This, const EFI_GUID* InformationType, UINTN BufferSize, const void* Buffer);
};
static_assert(sizeof(EFI_FIRMWARE_VOLUME2_PROTOCOL) == 80);
