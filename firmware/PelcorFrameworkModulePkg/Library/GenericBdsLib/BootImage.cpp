// The default boot file of a device, and the files of firmware volumes.

#include "GenericBdsLib/BootImage.h"

#include <Library/DxeServicesLib.h>
#include <Library/DxeStatusCodeLib.h>
#include <Library/FileHandleLib.h>
#include <Library/GenericBdsLib/Boot.h>
#include <Library/UefiLib.h>
#include <Protocol/BlockIo.h>
#include <Protocol/FirmwareVolume2.h>

namespace {

bool ReadWhole(EFI_FILE_PROTOCOL* File, MutableBytes Buffer) {
  UINTN Size = Buffer.size();
  return !EFI_ERROR(FileDataRead(File, &Size, Buffer.data())) && Size == Buffer.size();
}

// A drive learns of a changed medium only when it is read, and then makes the new partitions and file systems.
void ProbeMedium(EFI_BLOCK_IO_PROTOCOL* BlockIo) {
  ASSERT(BlockIo != nullptr, "!EFI_ERROR (Status)");
  if (const PoolBuffer Block{BlockIo->Media->BlockSize}) {
    BlockIo->ReadBlocks(BlockIo, BlockIo->Media->MediaId, 0, Block.Size(), Block.Data());
  }
}

void ConnectFileSystemsAlong(const EFI_DEVICE_PATH_PROTOCOL* DevicePath) {
  if (const PATH_MATCH Drive = LocateAlongPath<EFI_BLOCK_IO_PROTOCOL>(DevicePath)) {
    gBS->ConnectController(Drive.Handle, nullptr, nullptr, /*Recursive=*/true);
    ProbeMedium(ProtocolOn<EFI_BLOCK_IO_PROTOCOL>(Drive.Handle));
  } else if (!LocateAlongPath<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL>(DevicePath)) {
    if (const PATH_MATCH Controller = LocateAlongPath<EFI_DEVICE_PATH_PROTOCOL>(DevicePath)) {
      gBS->ConnectController(Controller.Handle, nullptr, nullptr, /*Recursive=*/true);
    }
  }
}

// A USB device that is not at its port may be at another one, so the path is cut in front of that port.
DevicePathPtr WithoutEmptyUsbPort(const EFI_DEVICE_PATH_PROTOCOL* DevicePath) {
  const PATH_MATCH Present = LocateAlongPath<EFI_DEVICE_PATH_PROTOCOL>(DevicePath);
  const EFI_DEVICE_PATH_PROTOCOL* Missing = Present ? Present.Rest : DevicePath;
  return Missing->Kind() == USB_DEVICE_PATH::Kind ? DevicePathCopyUpTo(DevicePath, Missing)
                                                  : DevicePathDuplicate(DevicePath);
}

LOAD_RESULT TryLoad(const EFI_DEVICE_PATH_PROTOCOL* File) {
  LOAD_RESULT Result;
  if (File != nullptr) {
    StatusCodeReport(EFI_PROGRESS_CODE, PcdOsLoaderLoadProgressCode);
    Result.Status = gBS->LoadImage(/*BootPolicy=*/true, gImageHandle, File, nullptr, 0, &Result.Image);
  }
  return Result;
}

EFI_HANDLE FindVolumeHolding(const EFI_GUID& FileGuid) {
  if (EFI_HANDLE Own = ImageDeviceHandleGet(gImageHandle); VolumeHoldsFile(Own, FileGuid)) {
    return Own;
  }
  for (EFI_HANDLE Volume : HandleList{EFI_FIRMWARE_VOLUME2_PROTOCOL::Guid}) {
    if (VolumeHoldsFile(Volume, FileGuid)) {
      return Volume;
    }
  }
  return nullptr;
}

}  // namespace

EFI_STATUS BdsLibReadImageHeaders(EFI_HANDLE Device, const CHAR16* FileName, IMAGE_DOS_HEADER& DosHeader,
                                  IMAGE_NT_HEADERS64& PeHeader) {
  FilePtr File;
  RETURN_IF_ERROR(FileOpenOnVolume(Device, FileName, EFI_FILE_MODE_READ, File));
  PoolBuffer Info;
  RETURN_IF_ERROR(Info.Fill(
      [&](UINTN* Size, void* Buffer) { return File->GetInfo(File.get(), &EFI_FILE_INFO::Guid, Size, Buffer); }));
  const auto* FileInfo = Info.As<EFI_FILE_INFO>();

  const bool HasDosHeader = FileInfo != nullptr && ReadWhole(File.get(), MutableBytesOf(DosHeader)) &&
                            DosHeader.Signature == IMAGE_DOS_SIGNATURE && DosHeader.PeHeaderOffset < FileInfo->FileSize;
  const bool HasPeHeader = HasDosHeader && !EFI_ERROR(File->SetPosition(File.get(), DosHeader.PeHeaderOffset)) &&
                           ReadWhole(File.get(), MutableBytesOf(PeHeader)) &&
                           PeHeader.Signature == IMAGE_NT_SIGNATURE &&
                           (PeHeader.Magic == IMAGE_PE32_MAGIC || PeHeader.Magic == IMAGE_PE32_PLUS_MAGIC);
  return HasPeHeader ? EFI_SUCCESS : EFI_LOAD_ERROR;
}

bool HasDefaultBootFile(EFI_HANDLE FileSystem) {
  static_assert(offsetof(IMAGE_NT_HEADERS32, Subsystem) == offsetof(IMAGE_NT_HEADERS64, Subsystem));
  IMAGE_DOS_HEADER DosHeader{};
  IMAGE_NT_HEADERS64 PeHeader{};
  if (EFI_ERROR(BdsLibReadImageHeaders(FileSystem, DEFAULT_BOOT_FILE, DosHeader, PeHeader))) {
    return false;
  }
  const UINT16 Machine = PeHeader.FileHeader.Machine;
  return (Machine == IMAGE_FILE_MACHINE_X64 || Machine == IMAGE_FILE_MACHINE_EBC) &&
         PeHeader.Subsystem == IMAGE_SUBSYSTEM_EFI_APPLICATION;
}

EFI_HANDLE BdsLibFindRemovableMediaHandle(const EFI_DEVICE_PATH_PROTOCOL* DevicePath) {
  const TplGuard Undisturbed{TPL_CALLBACK};
  ConnectFileSystemsAlong(DevicePath);
  const DevicePathPtr Device = WithoutEmptyUsbPort(DevicePath);
  ASSERT(Device != nullptr, "DupDevicePath != nullptr");
  for (EFI_HANDLE FileSystem : HandleList{EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::Guid}) {
    if (DevicePathStartsWith(DevicePathOfHandle(FileSystem), Device.get()) && HasDefaultBootFile(FileSystem)) {
      return FileSystem;
    }
  }
  return nullptr;
}

LOAD_RESULT LoadBootImage(const EFI_DEVICE_PATH_PROTOCOL* File, const EFI_DEVICE_PATH_PROTOCOL* Device) {
  const LOAD_RESULT Named = TryLoad(File);
  EFI_HANDLE FileSystem = Named ? nullptr : BdsLibFindRemovableMediaHandle(Device);
  return FileSystem == nullptr ? Named : TryLoad(DevicePathForFile(FileSystem, DEFAULT_BOOT_FILE).get());
}

bool VolumeHoldsFile(EFI_HANDLE Volume, const EFI_GUID& FileGuid) {
  const auto* Files = ProtocolOn<EFI_FIRMWARE_VOLUME2_PROTOCOL>(Volume);
  UINTN Size = 0;
  UINT8 Type = 0;
  UINT32 Attributes = 0;
  UINT32 Authentication = 0;
  return Files != nullptr &&
         !EFI_ERROR(Files->ReadFile(Files, &FileGuid, nullptr, &Size, &Type, &Attributes, &Authentication));
}

DevicePathPtr DevicePathForVolumeFile(EFI_HANDLE Volume, const EFI_GUID& FileGuid) {
  MEDIA_FW_VOL_FILEPATH_DEVICE_PATH File;
  FvFileNodeInit(&File, &FileGuid);
  return DevicePathAppendNode(DevicePathOfHandle(Volume), &File.Header);
}

EFI_STATUS BdsLibRelocateFvFilePath(const EFI_DEVICE_PATH_PROTOCOL* DevicePath, const EFI_GUID& FileGuid,
                                    DevicePathPtr& Relocated) {
  if (DevicePath == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  const auto* File = NodeAs<MEDIA_FW_VOL_FILEPATH_DEVICE_PATH>(DevicePathLastNode(DevicePath));
  if (File == nullptr || File->FvFileName != FileGuid) {
    return EFI_UNSUPPORTED;
  }
  if (VolumeHoldsFile(LocateAlongPath<EFI_FIRMWARE_VOLUME2_PROTOCOL>(DevicePath).Handle, FileGuid)) {
    return EFI_ALREADY_STARTED;
  }
  EFI_HANDLE Volume = FindVolumeHolding(FileGuid);
  if (Volume == nullptr) {
    return EFI_NOT_FOUND;
  }
  Relocated = DevicePathForVolumeFile(Volume, FileGuid);
  return Relocated ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}
