// The console variables, which list devices as the instances of one path, and the consoles of the system table.
#pragma once

#include <Library/DevicePathLib.h>
#include <Protocol/SimpleTextOutput.h>

#include <initializer_list>

// The lists of devices found, whose names end in "Dev", last for one boot only.
bool ConsoleVariableIsNonVolatile(const CHAR16* ConVarName);

// Null when the variable is absent. One that holds no valid path is deleted, and is absent too.
DevicePathPtr ReadConsoleVariable(const CHAR16* ConVarName);

// Takes Exclusive out, then puts Customized in, where it replaces any shorter or longer path to the same device.
// One of the two may be null.
EFI_STATUS BdsLibEditConsoleVariable(const CHAR16* ConVarName, const EFI_DEVICE_PATH_PROTOCOL* Customized,
                                     const EFI_DEVICE_PATH_PROTOCOL* Exclusive);

// Connects the variable's devices, and takes those that do not exist out of it for good, unless they are USB short
// forms. Not-found when no device exists, unsupported when the variable does not.
EFI_STATUS ConnectConsoleVariableWorker(const CHAR16* ConVarName, bool DispatchAllowed);

inline EFI_STATUS BdsLibConnectConsolePaths(const CHAR16* ConVarName) {
  return ConnectConsoleVariableWorker(ConVarName, /*DispatchAllowed=*/true);
}

// Connects all three consoles and puts them into the system table. Without an output device it does neither.
EFI_STATUS BdsLibConnectDefaultConsoles();

// Stops at the first null string or error.
EFI_STATUS BdsLibOutputStringList(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* ConOut,
                                  std::initializer_list<const CHAR16*> Strings);
