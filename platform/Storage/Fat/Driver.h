// The driver that puts a simple file system on each block device with a FAT12, FAT16 or FAT32 volume.
#pragma once

#include <Base.h>

namespace Fat {

EFI_STATUS Install();

}  // namespace Fat
