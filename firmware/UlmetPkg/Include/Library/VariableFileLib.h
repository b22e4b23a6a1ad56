// Carries the non-volatile variables across power cycles in a file, "NvVars", in the root of a file system.
#pragma once

#include <Uefi/Types.h>

// Loads the file, once in the life of the variable store, and then saves to it. The result is that of the save; a file
// system that took it is remembered.
EFI_STATUS AttachNvVarsFileSystem(EFI_HANDLE FsHandle);

// EFI_NOT_STARTED while no file system is remembered.
EFI_STATUS SaveNvVarsToRememberedFs();
