// Disks and files: the drivers for IDE drives, partition tables and FAT volumes.
#pragma once

#include <Base.h>

namespace Storage {

EFI_STATUS Install();

}  // namespace Storage
