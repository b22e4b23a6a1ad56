// The firmware volumes, and the drivers in them.
#pragma once

#include <Pi/FirmwareVolume.h>
#include <Protocol/FirmwareVolume2.h>
#include <Uefi/Types.h>

#include <optional>

namespace Core {

// Gives a volume in memory a handle with a device path and the firmware volume protocol. Null on failure.
EFI_HANDLE AddVolume(const EFI_FIRMWARE_VOLUME_HEADER& Header);

// Starts the drivers that have not had their turn, in the order in which they lie. Not-found when none ran.
EFI_STATUS Dispatch();

// The first section of the type in a file of one of these volumes, where it lies. Nothing when the file or the section
// is missing, or when the protocol belongs to a volume of somebody else's.
std::optional<Bytes> SectionInPlace(const EFI_FIRMWARE_VOLUME2_PROTOCOL& Volume, const EFI_GUID& Name,
                                    EFI_SECTION_TYPE Type);

}  // namespace Core
