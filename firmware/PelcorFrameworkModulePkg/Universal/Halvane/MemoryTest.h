// The memory test as the user sees it.
#pragma once

#include <Protocol/MemoryTest.h>

namespace Halvane {

// Succeeds also when there is nothing to test, or nothing to test with.
EFI_STATUS RunMemoryTest(MEMORY_TEST_LEVEL Level);

}  // namespace Halvane
