// The boot maintenance manager, as the other setup pages know it.
#pragma once

#include <Base.h>

namespace Halvane {

// Returns when the user leaves its main page.
EFI_STATUS BmmEnter();

}  // namespace Halvane
