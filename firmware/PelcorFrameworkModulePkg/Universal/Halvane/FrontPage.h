// The setup menus, as the boot flow enters them.
#pragma once

#include <Base.h>

namespace Halvane {

// With InitHiiData, which the first call needs, it installs the pages before it builds the front page.
EFI_STATUS BuildFrontPage(bool InitHiiData);

// Returns when the user chooses to go on booting.
void EnterSetupMenus(UINT16 TimeoutDefault, bool AllConnected);

// Between the resolution and text mode of the setup menus and those that the console had before them.
EFI_STATUS SwitchConsoleMode(bool SetupMode);

}  // namespace Halvane
