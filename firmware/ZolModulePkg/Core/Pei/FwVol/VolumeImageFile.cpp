// Volumes that lie in a file of another volume.
#include <Library/ByteReader.h>
#include <Library/DebugLib.h>
#include <Library/FirmwareVolumeLib.h>
#include <Library/PeiHobLib.h>
#include <Library/PeiMemoryAllocationLib.h>
#include <Library/PeiServicesLib.h>

#include <algorithm>

#include "Pei/FwVol/FwVol.h"

namespace Ostrel {
namespace {

bool WasExpanded(const EFI_GUID& FileName) {
  for (const auto& Hob : HobsOf<EFI_HOB_FIRMWARE_VOLUME2>()) {
    if (Hob.FileName == FileName) {
      return true;
    }
  }
  return false;
}

// Null unless the whole volume lies in the section.
const EFI_FIRMWARE_VOLUME_HEADER* VolumeIn(Bytes Section) {
  const auto* Volume = ByteReader{Section}.View<EFI_FIRMWARE_VOLUME_HEADER>();
  const bool Fits = Volume != nullptr && Volume->FvLength >= sizeof(*Volume) && Volume->FvLength <= Section.size();
  return Fits ? Volume : nullptr;
}

// The volume itself when it lies as aligned as it asks to be, or else a copy that does. Null without pages for that.
const EFI_FIRMWARE_VOLUME_HEADER* Aligned(const EFI_FIRMWARE_VOLUME_HEADER& Volume) {
  const UINTN Exponent = (Volume.Attributes & EFI_FVB2_ALIGNMENT) >> EFI_FVB2_ALIGNMENT_SHIFT;
  const UINTN Alignment = std::max(UINTN{1} << Exponent, FFS_FILE_ALIGNMENT);
  if (AddressOf(&Volume) % Alignment == 0) {
    return &Volume;
  }
  void* Pages = AllocAlignedPages(SizeToPages(Volume.FvLength), Alignment);
  return Pages == nullptr ? nullptr
                          : static_cast<EFI_FIRMWARE_VOLUME_HEADER*>(CopyMem(Pages, &Volume, Volume.FvLength));
}

}  // namespace

EFI_STATUS VolumeImageFileExpand(const VOLUME_RECORD& Parent, EFI_PEI_FILE_HANDLE FileHandle) {
  const EFI_PEI_FIRMWARE_VOLUME_PPI* Ppi = Parent.VolumePpi;
  EFI_FV_FILE_INFO File{};
  RETURN_IF_ERROR(Ppi->GetFileInfo(Ppi, FileHandle, &File));
  if (WasExpanded(File.FileName)) {
    DEBUG(ERRLVL_INFO, "FV file %p has been dispatched!\r\n", FileHandle);
    return EFI_SUCCESS;
  }

  const void* Section = nullptr;
  RETURN_IF_ERROR(Ppi->FindSectionByType(Ppi, EFI_SECTION_FIRMWARE_VOLUME_IMAGE, FileHandle, &Section));
  const EFI_FIRMWARE_VOLUME_HEADER* Stored = VolumeIn(FfsSectionDataAt(Section, EFI_SECTION_FIRMWARE_VOLUME_IMAGE));
  if (Stored == nullptr) {
    return EFI_VOLUME_CORRUPTED;
  }
  EFI_FV_INFO ParentInfo{};
  RETURN_IF_ERROR(Ppi->GetVolumeInfo(Ppi, Parent.Handle, &ParentInfo));
  const EFI_FIRMWARE_VOLUME_HEADER* Volume = Aligned(*Stored);
  if (Volume == nullptr) {
    return EFI_OUT_OF_RESOURCES;
  }

  PublishVolumeInfoPpi(&Volume->FileSystemGuid, Volume, static_cast<UINT32>(Volume->FvLength), &ParentInfo.FvName,
                       &File.FileName);
  AddVolumeHob(AddressOf(Volume), Volume->FvLength);
  AddVolume2Hob(AddressOf(Volume), Volume->FvLength, &ParentInfo.FvName, &File.FileName);
  return EFI_SUCCESS;
}

}  // namespace Ostrel
