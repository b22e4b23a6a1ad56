// Finding an image's file by its device path.
#include "Core/ImageFile.h"

#include <Library/DevicePathLib.h>
#include <Pi/FirmwareVolume.h>
#include <Protocol/FirmwareVolume2.h>
#include <Protocol/LoadFile.h>

#include "Core/Volumes.h"

namespace Core {

EFI_STATUS ImageFile::OpenPath(const EFI_DEVICE_PATH_PROTOCOL* Path, BOOLEAN BootPolicy) {
  EFI_STATUS Status = EFI_NOT_FOUND;
  if ((Device = LocateAlongPath<EFI_FIRMWARE_VOLUME2_PROTOCOL>(Path))) {
    Status = OpenInVolume();
  }
  if (EFI_ERROR(Status) && (Device = LocateAlongPath<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL>(Path))) {
    Status = OpenInFileSystem();
  }
  if (EFI_ERROR(Status) && (Device = LocateAlongPath<EFI_LOAD_FILE_PROTOCOL>(Path))) {
    Status = OpenByLoadFile(BootPolicy);
  }
  return Status;
}

PE_IMAGE_CONTEXT ImageFile::Context() const {
  if (!OnDisk) {
    return PeCoffContextFor(Contents);
  }
  const auto Read = [](const void* File, UINTN Offset, UINTN* Size, void* Buffer) {
    return static_cast<const ImageFile*>(File)->ReadFromDisk(Offset, Size, Buffer);
  };
  return {.ReadImage = Read, .ReadHandle = this};
}

EFI_STATUS ImageFile::OpenInVolume() {
  const auto* Node = NodeAs<MEDIA_FW_VOL_FILEPATH_DEVICE_PATH>(Device.Rest);
  if (Node == nullptr) {
    return EFI_NOT_FOUND;
  }
  const auto* Volume = ProtocolOn<EFI_FIRMWARE_VOLUME2_PROTOCOL>(Device.Handle);
  // The core's own volumes lie in memory, so their images are read where they lie rather than copied first.
  if (const auto InPlace = SectionInPlace(*Volume, Node->FvFileName, EFI_SECTION_PE32)) {
    Contents = *InPlace;
    return EFI_SUCCESS;
  }
  UINTN Size = 0;
  UINT32 Authentication = 0;
  RETURN_IF_ERROR(
      Volume->ReadSection(Volume, &Node->FvFileName, EFI_SECTION_PE32, 0, OutPtr{Owned}, &Size, &Authentication));
  Contents = {Owned.get(), Size};
  return EFI_SUCCESS;
}

EFI_STATUS ImageFile::OpenInFileSystem() {
  if (DevicePathIsEnd(Device.Rest)) {
    return EFI_NOT_FOUND;
  }
  FilePtr File;
  RETURN_IF_ERROR(FileOpenRoot(Device.Handle, File));
  for (const auto* Node : NodesOf(Device.Rest)) {
    const auto* Step = NodeAs<FILEPATH_DEVICE_PATH>(Node);
    if (Step == nullptr) {
      return EFI_NOT_FOUND;
    }
    const auto Name = FilePathNodeName(*Step);
    if (!Name) {
      return EFI_OUT_OF_RESOURCES;
    }
    const FilePtr Directory = std::move(File);
    RETURN_IF_ERROR(FileOpen(Directory.get(), Name.get(), EFI_FILE_MODE_READ, File));
  }

  const PoolPtr<EFI_FILE_INFO> Info{FileInfoGet(File.get())};
  if (!Info || (Info->Attribute & EFI_FILE_DIRECTORY) != 0) {
    return EFI_NOT_FOUND;
  }
  SizeOnDisk = Info->FileSize;
  OnDisk = std::move(File);
  return EFI_SUCCESS;
}

EFI_STATUS ImageFile::OpenByLoadFile(BOOLEAN BootPolicy) {
  auto* Loader = ProtocolOn<EFI_LOAD_FILE_PROTOCOL>(Device.Handle);
  PoolBuffer Buffer;
  RETURN_IF_ERROR(Buffer.Fill(
      [&](UINTN* Size, void* Data) { return Loader->LoadFile(Loader, Device.Rest, BootPolicy, Size, Data); }));
  Contents = Buffer.View();
  Owned = Buffer.Take<UINT8>();
  return EFI_SUCCESS;
}

EFI_STATUS ImageFile::ReadFromDisk(UINTN Offset, UINTN* Size, void* Buffer) const {
  if (!RangeFits(Offset, *Size, SizeOnDisk)) {
    *Size = 0;
    return EFI_SUCCESS;
  }
  RETURN_IF_ERROR(OnDisk->SetPosition(OnDisk.get(), Offset));
  return FileDataRead(OnDisk.get(), Size, Buffer);
}

}  // namespace Core
