// A block device over a disk image. With the library Storage, and after Storage::Install(), a test gets a file system:
//
//   RamDisk Disk{DiskImage::Fat({{"EFI/BOOT/BOOTX64.EFI", Loader}})};
//   Disk.Connect();
//   EFI_HANDLE Volume = Disk.FileSystem();
#pragma once

#include <Library/DevicePathLib.h>
#include <Protocol/BlockIo.h>

#include <vector>

#include "Support/DiskImage.h"

class RamDisk : public EFI_BLOCK_IO_PROTOCOL {
 public:
  enum class Kind { Disk, ReadOnlyDisk, Cd };

  // Installs itself on a new handle. Without a path, it takes that of the machine's next unused IDE drive.
  explicit RamDisk(DiskImage Contents, Kind Is = Kind::Disk, const EFI_DEVICE_PATH_PROTOCOL* Path = nullptr);
  RamDisk(const RamDisk&) = delete;
  RamDisk& operator=(const RamDisk&) = delete;
  ~RamDisk();

  // Starts all drivers, on the children too.
  void Connect() const;
  void Disconnect() const;

  // The handles with a file system on this disk or its partitions; the first of them, or null.
  std::vector<EFI_HANDLE> FileSystems() const;
  EFI_HANDLE FileSystem() const;

  const DiskImage Image;
  EFI_HANDLE Handle = nullptr;
  EFI_BLOCK_IO_MEDIA Medium{};

  std::vector<MutableBytes> Reads;  // Where each one went. The memory may be gone.
  UINTN Writes = 0;
  UINTN UnflushedWrites = 0;

  // Blocks beyond this many are lost, also in the middle of a write, as when the power goes.
  UINTN BlocksUntilPowerCut = MAX_UINTN;
  // What a flush of the drive's cache answers. A failed flush leaves the writes unflushed.
  EFI_STATUS FlushStatus = EFI_SUCCESS;

 private:
  EFI_STATUS Admit(UINT32 MediaId, EFI_LBA Lba, UINTN Size) const;
  EFI_STATUS Read(UINT32 MediaId, EFI_LBA Lba, UINTN Size, void* Buffer);
  EFI_STATUS Write(UINT32 MediaId, EFI_LBA Lba, UINTN Size, const void* Buffer);

  std::vector<UINT8> PathBytes;
};
