// The drivers of what lies on a disk, partition tables and file systems, take its Disk I/O, as UEFI has such drivers
// do: the Block I/O is held by the driver that gives the Disk I/O, and a file-system driver loaded from a disk asks for
// the Disk I/O too. They move the blocks through the Block I/O all the same, whose driver stops theirs before it goes.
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
