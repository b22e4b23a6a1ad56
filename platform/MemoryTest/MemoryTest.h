// The memory test protocol, which checks the RAM that the early phase left untested and gives it to the core.
#pragma once

#include <Base.h>

namespace MemoryTest {

EFI_STATUS Install();

}  // namespace MemoryTest
