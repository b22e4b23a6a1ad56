// Installs every console driver.
#include "Console/Console.h"

namespace Console {

EFI_STATUS Install() {
  for (const auto InstallOne : {InstallIsaBus, InstallKeyboard, InstallSerialPort, InstallTerminal, InstallDisplay,
                                InstallGraphicsConsole, InstallFont, InstallCombinedInput, InstallCombinedOutput}) {
    RETURN_IF_ERROR(InstallOne());
  }
  return EFI_SUCCESS;
}

}  // namespace Console
