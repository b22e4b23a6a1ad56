// The setup menus, which only stop the machine until they are written.

#include <Library/DebugLib.h>
#include <Library/ServiceTables.h>

#include "Halvane/FrontPage.h"

namespace Halvane {

EFI_STATUS BuildFrontPage(bool /*InitHiiData*/) {
  return EFI_SUCCESS;
}

void EnterSetupMenus(UINT16 /*TimeoutDefault*/, bool /*AllConnected*/) {
  DEBUG(ERRLVL_INFO, "EnterSetupMenus\n");
  EFI_EVENT Never = nullptr;
  UINTN Index = 0;
  gBS->CreateEvent(EVT_TIMER, TPL_APPLICATION, nullptr, nullptr, &Never);
  gBS->WaitForEvent(1, &Never, &Index);
}

EFI_STATUS SwitchConsoleMode(bool /*SetupMode*/) {
  return EFI_UNSUPPORTED;
}

}  // namespace Halvane
