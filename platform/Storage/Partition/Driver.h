// The driver that gives each partition of a disk, and each boot image of a CD, a block device.
#pragma once

#include <Base.h>

namespace Partition {

EFI_STATUS Install();

}  // namespace Partition
