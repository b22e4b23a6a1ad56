// Halvane's way from its image entry to the boot loop.
#pragma once

#include <Library/DriverEntryPoint.h>

namespace Halvane {

inline constexpr CHAR16 PcdVendorName[] = u"Quarvel";
inline FIXED UINT32 PcdVendorRevision = 0x0001'0000;

extern const DRIVER_IMAGE gHalvaneImage;

// Puts the vendor and the revision into the system table.
void PublishFirmwareVendor();

// Deletes console variables and operating-system requests that make no sense, and says which requests are understood.
void NormalizeGlobalVariables();

}  // namespace Halvane
