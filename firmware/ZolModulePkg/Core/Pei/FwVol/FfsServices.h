// The volume, file and section members of the services table.
#pragma once

#include "Pei/Foundation.h"

namespace Ostrel {

EFI_STATUS FoundationFfsFindNextVolume(EFI_PEI_SERVICES** PeiServices, UINTN Instance, EFI_PEI_FV_HANDLE* VolumeHandle);
EFI_STATUS FoundationFfsFindNextFile(EFI_PEI_SERVICES** PeiServices, EFI_FV_FILETYPE SearchType,
                                     EFI_PEI_FV_HANDLE VolumeHandle, EFI_PEI_FILE_HANDLE* FileHandle);
EFI_STATUS FoundationFfsFindSectionData(EFI_PEI_SERVICES** PeiServices, EFI_SECTION_TYPE SectionType,
                                        EFI_PEI_FILE_HANDLE FileHandle, const void** SectionData);
EFI_STATUS FoundationFfsFindFileByName(const EFI_GUID* FileName, EFI_PEI_FV_HANDLE VolumeHandle,
                                       EFI_PEI_FILE_HANDLE* FileHandle);
EFI_STATUS FoundationFfsGetFileInfo(EFI_PEI_FILE_HANDLE FileHandle, EFI_FV_FILE_INFO* FileInfo);
EFI_STATUS FoundationFfsGetVolumeInfo(EFI_PEI_FV_HANDLE VolumeHandle, EFI_FV_INFO* VolumeInfo);

}  // namespace Ostrel
