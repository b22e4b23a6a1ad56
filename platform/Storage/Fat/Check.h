// The check that a volume passes before it is first written to.
#pragma once

#include "Storage/Fat/Volume.h"

namespace Fat {

// EFI_VOLUME_CORRUPTED unless every file and directory has a sound chain, and no two share a cluster. Clusters that
// belong to nobody, as a power cut leaves them, do no harm.
EFI_STATUS CheckDirectoryTree(Volume& Home);

}  // namespace Fat
