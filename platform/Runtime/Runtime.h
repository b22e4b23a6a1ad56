// The runtime services: variables, the clock, reset, and the move to an operating system's address space.
//
// They are an image of their own because they stay in memory, and are called, after everything else is gone.
#pragma once

#include <Library/DriverEntryPoint.h>

namespace Runtime {

extern const DRIVER_IMAGE IMAGE;

// Fills the system table's runtime services. OwnImage is the memory of the loaded image, which is relocated a second
// time for the virtual address map; it is empty where this code is linked into a program.
EFI_STATUS Install(MutableBytes OwnImage);

// Whether boot services have ended.
bool AtRuntime();

}  // namespace Runtime
