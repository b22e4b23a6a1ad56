// The fixed settings that several parts of Halvane obey.
#pragma once

#include <Base.h>

namespace Halvane {

// Console input is connected only when somebody asks for a key, so nothing polls it during start-up.
inline FIXED bool PcdDeferredConsoleInput = false;

// Nothing but the logo is drawn during start-up.
inline FIXED bool PcdLogoOnlyScreen = false;

}  // namespace Halvane
