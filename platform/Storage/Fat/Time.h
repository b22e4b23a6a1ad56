// The time stamps of directory entries.
#pragma once

#include <Uefi/Types.h>

#include "Storage/Fat/Format.h"

namespace Fat {

EFI_TIME TimeOf(STAMP Stamp);

// A year that FAT cannot hold becomes its first day.
STAMP StampOf(const EFI_TIME& Time);

STAMP CurrentStamp();

}  // namespace Fat
