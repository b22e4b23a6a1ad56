// The reader of one volume format, and the announcement of a volume.
#pragma once

#include <Pi/PeiServices.h>

// Installed under the GUID of the format that it reads.
struct EFI_PEI_FIRMWARE_VOLUME_PPI {
  EFI_STATUS (*ProcessVolume)(const EFI_PEI_FIRMWARE_VOLUME_PPI* This, const void* Buffer, UINTN BufferSize,
                              EFI_PEI_FV_HANDLE* FvHandle);
  EFI_STATUS (*FindFileByType)(const EFI_PEI_FIRMWARE_VOLUME_PPI* This, EFI_FV_FILETYPE SearchType,
                               EFI_PEI_FV_HANDLE FvHandle, EFI_PEI_FILE_HANDLE* FileHandle);
  EFI_STATUS (*FindFileByName)(const EFI_PEI_FIRMWARE_VOLUME_PPI* This, const EFI_GUID* FileName,
                               EFI_PEI_FV_HANDLE* FvHandle, EFI_PEI_FILE_HANDLE* FileHandle);
  EFI_STATUS (*GetFileInfo)(const EFI_PEI_FIRMWARE_VOLUME_PPI* This, EFI_PEI_FILE_HANDLE FileHandle,
                            EFI_FV_FILE_INFO* FileInfo);
  EFI_STATUS (*GetVolumeInfo)(const EFI_PEI_FIRMWARE_VOLUME_PPI* This, EFI_PEI_FV_HANDLE FvHandle,
                              EFI_FV_INFO* VolumeInfo);
  EFI_STATUS (*FindSectionByType)(const EFI_PEI_FIRMWARE_VOLUME_PPI* This, EFI_SECTION_TYPE SectionType,
                                  EFI_PEI_FILE_HANDLE FileHandle, const void** SectionData);
};

struct EFI_PEI_FIRMWARE_VOLUME_INFO_PPI {
  static constexpr EFI_GUID Guid = "49EDB1C1-BF21-4761-BB12-EB0031AABB39"_guid;

  EFI_GUID FvFormat;
  const void* FvInfo;
  UINT32 FvInfoSize;
  const EFI_GUID* ParentFvName;
  const EFI_GUID* ParentFileName;
};
static_assert(sizeof(EFI_PEI_FIRMWARE_VOLUME_INFO_PPI) == 48);
