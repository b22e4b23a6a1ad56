// The setup menus, as the boot flow enters them.
#pragma once

#include "Halvane/Pages/ConsoleMode.h"

namespace Halvane {

// With InitHiiData, which the first call needs, it installs the pages before it builds the front page.
EFI_STATUS BuildFrontPage(bool InitHiiData);

// Returns when the user chooses to go on booting, when the countdown ends, or when the menus cannot be shown.
void EnterSetupMenus(UINT16 TimeoutDefault, bool AllConnected);

}  // namespace Halvane
