// The drivers of what lies on a disk, partition tables and file systems, take the disk's Disk I/O as UEFI's drivers
// do, so that a driver that is loaded later can take a disk from them. They move its blocks through the Block I/O
// beside it, whose driver stops theirs before it goes.
#pragma once

#include <Library/ProtocolLib.h>
#include <Protocol/BlockIo.h>
#include <Protocol/DiskIo.h>

#include "DriverModel/Driver.h"

namespace Storage {

class DriverOnDisk : public DriverOn<EFI_DISK_IO_PROTOCOL> {
 public:
  static EFI_BLOCK_IO_PROTOCOL* BlockIoOf(EFI_HANDLE Controller) {
    return ProtocolOn<EFI_BLOCK_IO_PROTOCOL>(Controller);
  }

  // A driver's Supports makes sure that there is one.
  [[nodiscard]] EFI_BLOCK_IO_PROTOCOL& Device() const { return *BlockIoOf(Controller()); }
};

}  // namespace Storage
