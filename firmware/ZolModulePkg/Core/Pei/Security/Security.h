// The platform's say in what may run.
#pragma once

#include "Pei/Foundation.h"

namespace Ostrel {

void SecurityServicesInit(const FOUNDATION_INSTANCE* OldInstance);

// Only EFI_SECURITY_VIOLATION forbids the file. Without a security PPI the answer is EFI_NOT_FOUND.
EFI_STATUS AuthenticatePeim(FOUNDATION_INSTANCE& Instance, EFI_PEI_FV_HANDLE VolumeHandle,
                            EFI_PEI_FILE_HANDLE FileHandle);

// Accepts every volume.
EFI_STATUS VerifyVolume(const void* VolumeAddress);

}  // namespace Ostrel
