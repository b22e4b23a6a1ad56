// Key sequences that the Key#### variables bind to boot options.
#pragma once

#include <Base.h>

namespace Halvane {

// Only the keyboards that are installed after this call get the hotkeys.
EFI_STATUS StartHotkeyService();

// Boots the option whose sequence was typed, and succeeds however that ends. Not-found when there is none.
EFI_STATUS LaunchPendingHotkeyOption();

}  // namespace Halvane
