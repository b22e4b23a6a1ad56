// The driver that puts Disk I/O on every block device: whole disks, partitions and CD drives.
#pragma once

#include <Base.h>

namespace DiskIo {

EFI_STATUS Install();

}  // namespace DiskIo
