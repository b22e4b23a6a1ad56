// Which files of a volume are dispatched, in what order, and when each may run.
#pragma once

#include "Pei/Foundation.h"

namespace Ostrel {

// Builds the volume's dispatch list, once: the files that its a-priori file names, then the others as they lie.
void DiscoverVolumePeims(VOLUME_RECORD& Volume);

bool PeimDependencySatisfied(const VOLUME_RECORD& Volume, UINTN PeimIndex);

}  // namespace Ostrel
