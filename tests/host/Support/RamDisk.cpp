#include "Support/RamDisk.h"

#include <Library/ProtocolLib.h>
#include <Protocol/SimpleFileSystem.h>

#include "Support/Assertions.h"

namespace {

UINT8 mDrives = 0;

auto NextDrivePath() {
  const UINT8 Drive = mDrives++;
  return FixedDevicePath{PCI_ROOT_NODE, PciNode(1, 1),
                         ATAPI_DEVICE_PATH{.PrimarySecondary = static_cast<UINT8>(Drive / 2),
                                           .SlaveMaster = static_cast<UINT8>(Drive % 2)}};
}

}  // namespace

RamDisk::RamDisk(DiskImage Contents, Kind Is, const EFI_DEVICE_PATH_PROTOCOL* Path)
    : EFI_BLOCK_IO_PROTOCOL{
          .Revision = EFI_BLOCK_IO_PROTOCOL_REVISION,
          .Media = &Medium,
          .Reset = [](auto*, BOOLEAN) { return EFI_SUCCESS; },
          .ReadBlocks = [](auto* This, auto... Rest) { return static_cast<RamDisk*>(This)->Read(Rest...); },
          .WriteBlocks = [](auto* This, auto... Rest) { return static_cast<RamDisk*>(This)->Write(Rest...); },
          .FlushBlocks =
              [](auto* This) {
                auto* Self = static_cast<RamDisk*>(This);
                Self->UnflushedWrites = EFI_ERROR(Self->FlushStatus) ? Self->UnflushedWrites : 0;
                return Self->FlushStatus;
              }},
      Image{std::move(Contents)} {
  Medium.RemovableMedia = Is == Kind::Cd;
  Medium.MediaPresent = Image.Size() != 0;
  Medium.ReadOnly = Is != Kind::Disk;
  Medium.BlockSize = Is == Kind::Cd ? 2048 : 512;
  Medium.LastBlock = Medium.MediaPresent ? Image.Size() / Medium.BlockSize - 1 : 0;
  std::ranges::copy(DevicePathBytes(Path != nullptr ? Path : NextDrivePath().Get()), std::back_inserter(PathBytes));
  EXPECT_SUCCESS(InstallProtocols(Handle, DevicePathFromBytes(PathBytes), static_cast<EFI_BLOCK_IO_PROTOCOL*>(this)));
}

RamDisk::~RamDisk() {
  UninstallProtocols(Handle, static_cast<EFI_BLOCK_IO_PROTOCOL*>(this), DevicePathFromBytes(PathBytes));
}

void RamDisk::Connect() const {
  gBS->ConnectController(Handle, nullptr, nullptr, true);
}

void RamDisk::Disconnect() const {
  EXPECT_SUCCESS(gBS->DisconnectController(Handle, nullptr, nullptr));
}

std::vector<EFI_HANDLE> RamDisk::FileSystems() const {
  std::vector<EFI_HANDLE> Found;
  for (EFI_HANDLE Candidate : HandleList{EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::Guid}) {
    if (DevicePathStartsWith(DevicePathOfHandle(Candidate), DevicePathOfHandle(Handle))) {
      Found.push_back(Candidate);
    }
  }
  return Found;
}

EFI_HANDLE RamDisk::FileSystem() const {
  const std::vector<EFI_HANDLE> All = FileSystems();
  return All.empty() ? nullptr : All.front();
}

EFI_STATUS RamDisk::Admit(UINT32 MediaId, EFI_LBA Lba, UINTN Size) const {
  if (!Medium.MediaPresent) {
    return EFI_NO_MEDIA;
  }
  if (MediaId != Medium.MediaId) {
    return EFI_MEDIA_CHANGED;
  }
  const bool Valid = Size % Medium.BlockSize == 0 && RangeFits(Lba, Size / Medium.BlockSize, Medium.LastBlock + 1);
  return Valid ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
}

EFI_STATUS RamDisk::Read(UINT32 MediaId, EFI_LBA Lba, UINTN Size, void* Buffer) {
  RETURN_IF_ERROR(Admit(MediaId, Lba, Size));
  Reads.push_back(MutableBytesAt(Buffer, Size));
  Image.Read(Lba * Medium.BlockSize, Size).copy(static_cast<char*>(Buffer), Size);
  return EFI_SUCCESS;
}

EFI_STATUS RamDisk::Write(UINT32 MediaId, EFI_LBA Lba, UINTN Size, const void* Buffer) {
  RETURN_IF_ERROR(Admit(MediaId, Lba, Size));
  if (Medium.ReadOnly) {
    return EFI_WRITE_PROTECTED;
  }
  ++Writes;
  ++UnflushedWrites;
  const UINTN Blocks = std::min(Size / Medium.BlockSize, BlocksUntilPowerCut);
  BlocksUntilPowerCut -= Blocks;
  Image.Write(Lba * Medium.BlockSize, {static_cast<const char*>(Buffer), Blocks * Medium.BlockSize});
  return Blocks * Medium.BlockSize == Size ? EFI_SUCCESS : EFI_DEVICE_ERROR;
}
