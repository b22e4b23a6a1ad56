// Carries the non-volatile variables across power cycles in a file, "NvVars", in the root of a file system.
#pragma once

#include <Uefi/Types.h>

// Loads the file, once in the life of the variable store, and then saves to it. The result is that of the save; a file
// system that took it is remembered, and from one that did not, what its file restored is taken back.
EFI_STATUS AttachNvVarsFileSystem(EFI_HANDLE FsHandle);

// EFI_NOT_STARTED while no file system is remembered. When the remembered one fails, the first other file system that
// takes the save is remembered instead, and the file left behind is emptied and made read-only.
EFI_STATUS SaveNvVarsToRememberedFs();
