// The table of known volumes. It only grows, and a volume's index is its place in the dispatch order.
#pragma once

#include "Pei/Foundation.h"

namespace Ostrel {

// Lets the services reach volumes that nobody announced: one that is asked for by address, or that a HOB describes.
inline FIXED bool PcdForeignVolumeSupport = false;

// Records the boot volume, and listens for the announcement of others.
void VolumeServiceInit(FOUNDATION_INSTANCE& Instance, const EFI_SEC_PEI_HAND_OFF& SecCoreData);

// Puts the volume PPIs of the reloaded image in the place of those in the boot volume's.
void VolumeServiceRebind(FOUNDATION_INSTANCE& Instance);

// Announces the volume that a file holds, unless that has been done before.
EFI_STATUS VolumeImageFileExpand(const VOLUME_RECORD& Parent, EFI_PEI_FILE_HANDLE FileHandle);

// Each gives null when there is no such volume. Of volumes that lie in each other, a file belongs to the innermost.
VOLUME_RECORD* VolumeOfFile(EFI_PEI_FILE_HANDLE FileHandle);
VOLUME_RECORD* VolumeRecordOfHandle(EFI_PEI_FV_HANDLE Handle);
VOLUME_RECORD* VolumeRecordByIndex(FOUNDATION_INSTANCE& Instance, UINTN Index);

}  // namespace Ostrel
