// How volumes become known: from the reset code, by announcement, or after waiting for a reader of their format.
#include "Pei/FwVol/FwVol.h"

#include <Library/DebugLib.h>
#include <Library/PeiHobLib.h>
#include <Library/PeiServicesLib.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "Pei/Dispatcher/Dependency.h"
#include "Pei/FwVol/VolumePpi.h"

namespace Ostrel {
namespace {

constexpr UINTN MAX_PARKED_VOLUMES = PcdOstrelMaxFvSupported - 1;

struct ANNOUNCED_VOLUME {
  const void* Address;
  UINT32 Size;
};

// Recording

bool TableHasRoom(const FOUNDATION_INSTANCE& Instance) {
  if (Instance.FvCount < PcdOstrelMaxFvSupported) {
    return true;
  }
  DEBUG(ERRLVL_ERROR, "The number of Fv Images (%d) exceed the max supported FVs (%d) in Pei", Instance.FvCount + 1,
        PcdOstrelMaxFvSupported);
  DEBUG(ERRLVL_ERROR, "PcdOstrelMaxFvSupported value need be reconfigurated in the build settings");
  ASSERT(false);
  return false;
}

UINTN RecordAppend(FOUNDATION_INSTANCE& Instance, ANNOUNCED_VOLUME Announced, const EFI_PEI_FIRMWARE_VOLUME_PPI* Ppi,
                   EFI_PEI_FV_HANDLE Handle) {
  VOLUME_RECORD& Volume = Instance.Volumes[Instance.FvCount];
  Volume.Header = static_cast<const EFI_FIRMWARE_VOLUME_HEADER*>(Announced.Address);
  Volume.VolumePpi = Ppi;
  Volume.Handle = Handle;
  DEBUG(ERRLVL_INFO, "The %dth FV start address is 0x%11p, size is 0x%08x, handle is 0x%p\n", Instance.FvCount,
        Announced.Address, Announced.Size, Handle);
  return Instance.FvCount++;
}

// A volume file whose dependencies are not met yet is left to the dispatcher.
void InnerVolumesExpand(const FOUNDATION_INSTANCE& Instance, UINTN Index) {
  const VOLUME_RECORD& Volume = Instance.Volumes[Index];
  const EFI_PEI_FIRMWARE_VOLUME_PPI* Ppi = Volume.VolumePpi;
  EFI_PEI_FILE_HANDLE File = nullptr;
  while (!EFI_ERROR(Ppi->FindFileByType(Ppi, EFI_FV_FILETYPE_FIRMWARE_VOLUME_IMAGE, Volume.Handle, &File))) {
    const void* Expression = nullptr;
    if (EFI_ERROR(Ppi->FindSectionByType(Ppi, EFI_SECTION_PEI_DEPEX, File, &Expression)) ||
        DepexSectionSatisfied(Expression)) {
      DEBUG(ERRLVL_INFO, "Found firmware volume Image File %p in FV[%d] %p\n", File, Index, Volume.Handle);
      VolumeImageFileExpand(Volume, File);
    }
  }
}

// Takes up a volume that its PPI has processed.
void VolumeAdmit(FOUNDATION_INSTANCE& Instance, ANNOUNCED_VOLUME Announced, const EFI_PEI_FIRMWARE_VOLUME_PPI* Ppi,
                 EFI_PEI_FV_HANDLE Handle) {
  if (VolumeRecordOfHandle(Handle) != nullptr) {
    DEBUG(ERRLVL_INFO, "The Fv %p has already been processed!\n", Announced.Address);
  } else if (TableHasRoom(Instance)) {
    InnerVolumesExpand(Instance, RecordAppend(Instance, Announced, Ppi, Handle));
  }
}

// Parking

// Takes the volume of that format that has waited longest.
std::optional<ANNOUNCED_VOLUME> ParkedVolumeTake(FOUNDATION_INSTANCE& Instance, const EFI_GUID& Format) {
  PARKED_VOLUME* First = nullptr;
  for (PARKED_VOLUME& Parked : Instance.ParkedVolumes) {
    const bool Waits = Parked.PlaceInLine != 0 && Parked.Format == Format;
    if (Waits && (First == nullptr || Parked.PlaceInLine < First->PlaceInLine)) {
      First = &Parked;
    }
  }
  if (First == nullptr) {
    return std::nullopt;
  }

  const UINTN Vacated = std::exchange(First->PlaceInLine, 0);
  for (PARKED_VOLUME& Parked : Instance.ParkedVolumes) {
    Parked.PlaceInLine -= Parked.PlaceInLine > Vacated ? 1 : 0;
  }
  --Instance.ParkedVolumeCount;
  return ANNOUNCED_VOLUME{First->Address, First->Size};
}

EFI_STATUS ParkedVolumeFormatNotify(EFI_PEI_SERVICES** PeiServices, const EFI_PEI_NOTIFY_DESCRIPTOR* Descriptor,
                                    const void* Interface) {
  FOUNDATION_INSTANCE& Instance = InstanceOf(PeiServices);
  const auto* Ppi = static_cast<const EFI_PEI_FIRMWARE_VOLUME_PPI*>(Interface);

  // The GUID lies in an entry, which a volume inside one of these may be parked in as soon as it is free.
  const EFI_GUID Format = *Descriptor->Guid;
  while (const std::optional<ANNOUNCED_VOLUME> Parked = ParkedVolumeTake(Instance, Format)) {
    EFI_PEI_FV_HANDLE Handle = nullptr;
    if (EFI_ERROR(Ppi->ProcessVolume(Ppi, Parked->Address, Parked->Size, &Handle))) {
      DEBUG(ERRLVL_ERROR, "Fail to process the FV 0x%p, FV may be corrupted!\n", Parked->Address);
    } else {
      VolumeAdmit(Instance, *Parked, Ppi, Handle);
    }
  }
  return EFI_SUCCESS;
}

EFI_STATUS ParkedVolumeAdd(FOUNDATION_INSTANCE& Instance, const EFI_GUID& Format, ANNOUNCED_VOLUME Announced) {
  if (Instance.ParkedVolumeCount == MAX_PARKED_VOLUMES) {
    return EFI_OUT_OF_RESOURCES;
  }
  PARKED_VOLUME& Parked = *std::ranges::find(Instance.ParkedVolumes, UINTN{0}, &PARKED_VOLUME::PlaceInLine);
  Parked = {
      .Format = Format,
      .Address = Announced.Address,
      .Size = Announced.Size,
      .PlaceInLine = ++Instance.ParkedVolumeCount,
      .FormatNotify = {LAST_CALLBACK_NOTIFY, &Parked.Format, ParkedVolumeFormatNotify},
  };
  ServiceNotifyPpi(&Parked.FormatNotify);
  return EFI_SUCCESS;
}

// Announcements

EFI_STATUS VolumeInfoNotify(EFI_PEI_SERVICES** PeiServices, const EFI_PEI_NOTIFY_DESCRIPTOR* /*Descriptor*/,
                            const void* Interface) {
  FOUNDATION_INSTANCE& Instance = InstanceOf(PeiServices);
  const auto& Info = *static_cast<const EFI_PEI_FIRMWARE_VOLUME_INFO_PPI*>(Interface);
  const ANNOUNCED_VOLUME Announced{Info.FvInfo, Info.FvInfoSize};

  const auto* Ppi = FindPpi<EFI_PEI_FIRMWARE_VOLUME_PPI>(Info.FvFormat);
  if (Ppi == nullptr) {
    if (TableHasRoom(Instance)) {
      DEBUG(ERRLVL_ERROR, "Fail to process FV %p because no corresponding EFI_FIRMWARE_VOLUME_PPI is found!\n",
            Info.FvInfo);
      ParkedVolumeAdd(Instance, Info.FvFormat, Announced);
    }
    return EFI_SUCCESS;
  }

  EFI_PEI_FV_HANDLE Handle = nullptr;
  if (const EFI_STATUS Status = Ppi->ProcessVolume(Ppi, Info.FvInfo, Info.FvInfoSize, &Handle); EFI_ERROR(Status)) {
    DEBUG(ERRLVL_ERROR, "Fail to process new found FV, FV may be corrupted!\n");
    return Status;
  }
  VolumeAdmit(Instance, Announced, Ppi, Handle);
  return EFI_SUCCESS;
}

constexpr EFI_PEI_NOTIFY_DESCRIPTOR VOLUME_INFO_NOTIFY{LAST_CALLBACK_NOTIFY, &EFI_PEI_FIRMWARE_VOLUME_INFO_PPI::Guid,
                                                       VolumeInfoNotify};

bool IsKnownOrParked(FOUNDATION_INSTANCE& Instance, const void* Address) {
  const auto IsKnown = [Address](const VOLUME_RECORD& Volume) { return Volume.Header == Address; };
  const auto IsParked = [Address](const PARKED_VOLUME& Parked) {
    return Parked.PlaceInLine != 0 && Parked.Address == Address;
  };
  return std::ranges::any_of(Instance.KnownVolumes(), IsKnown) || std::ranges::any_of(Instance.ParkedVolumes, IsParked);
}

void HobVolumesAnnounce(FOUNDATION_INSTANCE& Instance) {
  for (const auto& Hob : HobsOf<EFI_HOB_FIRMWARE_VOLUME>()) {
    const auto* Header = PointerTo<const EFI_FIRMWARE_VOLUME_HEADER>(Hob.BaseAddress);
    if (!IsKnownOrParked(Instance, Header)) {
      PublishVolumeInfoPpi(&Header->FileSystemGuid, Header, static_cast<UINT32>(Hob.Length), nullptr, nullptr);
    }
  }
}

}  // namespace

void VolumeServiceInit(FOUNDATION_INSTANCE& Instance, const EFI_SEC_PEI_HAND_OFF& SecCoreData) {
  for (const EFI_PEI_PPI_DESCRIPTOR& Descriptor : VOLUME_PPI_DESCRIPTORS) {
    ServiceInstallPpi(&Descriptor);
  }

  const auto* Header = PointerTo<const EFI_FIRMWARE_VOLUME_HEADER>(SecCoreData.BootFirmwareVolumeBase);
  const EFI_PEI_FIRMWARE_VOLUME_PPI* Ppi = nullptr;
  ASSERT_EFI_ERROR(LocatePpi(Ppi, Header->FileSystemGuid));
  EFI_PEI_FV_HANDLE Handle = nullptr;
  Ppi->ProcessVolume(Ppi, Header, Header->FvLength, &Handle);
  RecordAppend(Instance, {Header, static_cast<UINT32>(Header->FvLength)}, Ppi, Handle);

  ASSERT_EFI_ERROR(ServiceNotifyPpi(&VOLUME_INFO_NOTIFY));
}

void VolumeServiceRebind(FOUNDATION_INSTANCE& Instance) {
  for (const EFI_PEI_PPI_DESCRIPTOR& Descriptor : VOLUME_PPI_DESCRIPTORS) {
    const EFI_PEI_PPI_DESCRIPTOR* OldDescriptor = nullptr;
    const void* OldPpi = nullptr;
    ASSERT_EFI_ERROR(ServiceLocatePpi(Descriptor.Guid, 0, &OldDescriptor, &OldPpi));
    ASSERT_EFI_ERROR(ServiceReInstallPpi(OldDescriptor, &Descriptor));
    for (VOLUME_RECORD& Volume : Instance.KnownVolumes()) {
      if (Volume.VolumePpi == OldPpi) {
        Volume.VolumePpi = static_cast<const EFI_PEI_FIRMWARE_VOLUME_PPI*>(Descriptor.Ppi);
      }
    }
  }
}

VOLUME_RECORD* VolumeOfFile(EFI_PEI_FILE_HANDLE FileHandle) {
  VOLUME_RECORD* Innermost = nullptr;
  for (VOLUME_RECORD& Volume : CurrentInstance().KnownVolumes()) {
    const bool Holds =
        FileHandle != Volume.Header && LiesIn(FileHandle, AddressOf(Volume.Header), Volume.Header->FvLength);
    if (Holds && (Innermost == nullptr || AddressOf(Volume.Header) > AddressOf(Innermost->Header))) {
      Innermost = &Volume;
    }
  }
  return Innermost;
}

VOLUME_RECORD* VolumeRecordOfHandle(EFI_PEI_FV_HANDLE Handle) {
  const std::span Volumes = CurrentInstance().KnownVolumes();
  const auto Found = std::ranges::find(Volumes, Handle, &VOLUME_RECORD::Handle);
  return Found != Volumes.end() ? &*Found : nullptr;
}

VOLUME_RECORD* VolumeRecordByIndex(FOUNDATION_INSTANCE& Instance, UINTN Index) {
  if (PcdForeignVolumeSupport) {
    HobVolumesAnnounce(Instance);
  }
  ASSERT(Instance.FvCount <= PcdOstrelMaxFvSupported, "Private->FvCount <= 6U");
  return Index < Instance.FvCount ? &Instance.Volumes[Index] : nullptr;
}

}  // namespace Ostrel
