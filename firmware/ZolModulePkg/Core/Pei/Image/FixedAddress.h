// Loading modules at addresses that were fixed when they were built. This build does not use it.
//
// An area at the top of system memory is set aside for it. From the top down:
//
//   64 KiB for the start of the driver phase
//   runtime code, boot-time code                 below FixedTopAddress
//   PEI code, then the rest of the PEI memory    as long as the memory that was installed
#pragma once

#include <Library/PeCoffLib.h>

#include "Pei/Foundation.h"

namespace Ostrel {

// Zero is off. A positive value is FixedTopAddress itself, and images name their addresses. With a negative one the
// area goes as high as it can, and images name their distance from its top.
inline FIXED INT64 PcdLoadModuleAtFixAddressEnable = 0;

inline FIXED UINT32 PcdLoadFixAddressRuntimeCodePageNumber = 0;
inline FIXED UINT32 PcdLoadFixAddressBootTimeCodePageNumber = 0;
inline FIXED UINT32 PcdLoadFixAddressPeiCodePageNumber = 0;

inline bool UsesFixedAddresses(const FOUNDATION_INSTANCE& Instance) {
  return PcdLoadModuleAtFixAddressEnable != 0 && !Instance.ResumesFromS3();
}

// Right before the move: chooses the area and makes its lower part the permanent memory.
void FixedAddressHook(FOUNDATION_INSTANCE& Instance);

// Right after FixedAddressHook, so that the pages are the topmost of the PEI memory.
void FixedCodeRangeReserve();

void FixedPageBitmapCreate(FOUNDATION_INSTANCE& Instance);

// Sets ImageAddress. EFI_NOT_FOUND when the image names no address, or one outside the PEI code range or already taken.
EFI_STATUS GetFixedLoadAddress(PE_IMAGE_CONTEXT& Context, FOUNDATION_INSTANCE& Instance);

}  // namespace Ostrel
