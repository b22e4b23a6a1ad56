// Halvane's string package.
#pragma once

#include <Library/HiiPackageBlob.h>
#include <Library/MemoryAllocationLib.h>

#include "Halvane/StringIds.h"

namespace Halvane {

// In English and French. Every setup page puts it into its own package list as well.
extern const HII_PACKAGE_BLOB gBdsStrings;

void RegisterBdsStrings();

// In the platform's language; null when the text cannot be had.
PoolString LookupBdsString(EFI_STRING_ID Id);

}  // namespace Halvane
