// The machine's consoles: the keyboard, a terminal on each COM port, the display, and the consoles that combine them.
#pragma once

#include <Base.h>

namespace Console {

// All of the below. The variable services must be there already.
EFI_STATUS Install();

EFI_STATUS InstallIsaBus();
EFI_STATUS InstallKeyboard();
EFI_STATUS InstallSerialPort();
EFI_STATUS InstallTerminal();
EFI_STATUS InstallDisplay();
EFI_STATUS InstallGraphicsConsole();
EFI_STATUS InstallFont();

// These two also set the consoles of the system table.
EFI_STATUS InstallCombinedInput();
EFI_STATUS InstallCombinedOutput();

}  // namespace Console
