// The section search that also looks inside compressed and GUID-defined sections.
#pragma once

#include "Pei/Foundation.h"

namespace Ostrel {

// Finds the data of the first section of that type, depth first. A section that cannot be decoded is passed over.
EFI_STATUS SectionSearch(DECODED_SECTION_CACHE& Cache, EFI_SECTION_TYPE SectionType, Bytes Sections,
                         const void*& Output, bool IsFfs3);

// After the move, the old temporary memory may hold anything.
void ForgetTemporarySections(DECODED_SECTION_CACHE& Cache, const EFI_SEC_PEI_HAND_OFF& SecCoreData);

}  // namespace Ostrel
