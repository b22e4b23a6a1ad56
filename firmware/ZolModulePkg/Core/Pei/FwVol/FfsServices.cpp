// Each service finds the volume that is meant, and leaves the work to that volume's PPI.
#include "Pei/FwVol/FfsServices.h"

#include "Pei/FwVol/FwVol.h"
#include "Pei/FwVol/VolumePpi.h"

namespace Ostrel {
namespace {

const EFI_PEI_FIRMWARE_VOLUME_PPI* PpiOf(const VOLUME_RECORD* Volume) {
  return Volume != nullptr ? Volume->VolumePpi : nullptr;
}

}  // namespace

EFI_STATUS FoundationFfsFindNextVolume(EFI_PEI_SERVICES** PeiServices, UINTN Instance,
                                       EFI_PEI_FV_HANDLE* VolumeHandle) {
  if (VolumeHandle == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  const VOLUME_RECORD* Volume = VolumeRecordByIndex(InstanceOf(PeiServices), Instance);
  *VolumeHandle = Volume != nullptr ? Volume->Handle : nullptr;
  return Volume != nullptr ? EFI_SUCCESS : EFI_NOT_FOUND;
}

EFI_STATUS FoundationFfsFindNextFile(EFI_PEI_SERVICES** /*PeiServices*/, EFI_FV_FILETYPE SearchType,
                                     EFI_PEI_FV_HANDLE VolumeHandle, EFI_PEI_FILE_HANDLE* FileHandle) {
  const VOLUME_RECORD* Volume = VolumeRecordOfHandle(VolumeHandle);
  if (Volume == nullptr && PcdForeignVolumeSupport) {
    return FileHandleSearch(VolumeHandle, nullptr, SearchType, FileHandle);
  }
  const auto* Ppi = PpiOf(Volume);
  return Ppi == nullptr ? EFI_NOT_FOUND : Ppi->FindFileByType(Ppi, SearchType, VolumeHandle, FileHandle);
}

EFI_STATUS FoundationFfsFindSectionData(EFI_PEI_SERVICES** /*PeiServices*/, EFI_SECTION_TYPE SectionType,
                                        EFI_PEI_FILE_HANDLE FileHandle, const void** SectionData) {
  const auto* Ppi = PpiOf(VolumeOfFile(FileHandle));
  return Ppi == nullptr ? EFI_NOT_FOUND : Ppi->FindSectionByType(Ppi, SectionType, FileHandle, SectionData);
}

EFI_STATUS FoundationFfsFindFileByName(const EFI_GUID* FileName, EFI_PEI_FV_HANDLE VolumeHandle,
                                       EFI_PEI_FILE_HANDLE* FileHandle) {
  if (FileName == nullptr || VolumeHandle == nullptr || FileHandle == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  const auto* Ppi = PpiOf(VolumeRecordOfHandle(VolumeHandle));
  return Ppi == nullptr ? EFI_NOT_FOUND : Ppi->FindFileByName(Ppi, FileName, &VolumeHandle, FileHandle);
}

EFI_STATUS FoundationFfsGetFileInfo(EFI_PEI_FILE_HANDLE FileHandle, EFI_FV_FILE_INFO* FileInfo) {
  const auto* Ppi = PpiOf(VolumeOfFile(FileHandle));
  return Ppi == nullptr || FileInfo == nullptr ? EFI_INVALID_PARAMETER : Ppi->GetFileInfo(Ppi, FileHandle, FileInfo);
}

EFI_STATUS FoundationFfsGetVolumeInfo(EFI_PEI_FV_HANDLE VolumeHandle, EFI_FV_INFO* VolumeInfo) {
  if (VolumeHandle == nullptr || VolumeInfo == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  const auto* Ppi = PpiOf(VolumeRecordOfHandle(VolumeHandle));
  return Ppi == nullptr ? EFI_INVALID_PARAMETER : Ppi->GetVolumeInfo(Ppi, VolumeHandle, VolumeInfo);
}

}  // namespace Ostrel
