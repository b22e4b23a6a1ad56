// Dependency expressions.
#pragma once

#include <Base.h>

namespace Ostrel {

// Whether the PPIs that are installed now satisfy the expression. A malformed one is never satisfied.
bool EvaluateDepex(Bytes Expression);

// The same for the data of a dependency section, as the services find it.
bool DepexSectionSatisfied(const void* SectionData);

}  // namespace Ostrel
