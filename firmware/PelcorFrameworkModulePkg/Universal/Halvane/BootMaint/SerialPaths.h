// The device paths of COM ports and of the terminals on them, which carry the ports' line settings.
#pragma once

#include "Halvane/BootMaint/Menu.h"

namespace Halvane {

// The UID of the ISA serial node that stands right before the path's first UART node or, without one, at its end.
std::optional<UINT32> ComPortUidOf(const EFI_DEVICE_PATH_PROTOCOL* Path);

// Whether the path names a terminal of a known type on a COM port.
bool PathIsTerminal(const EFI_DEVICE_PATH_PROTOCOL* Path);

// The type of the terminal that the path names on the port, whatever line settings and flow control it gives the port.
std::optional<UINTN> TerminalTypeOn(const BMM_TERMINAL_CTX& Port, const EFI_DEVICE_PATH_PROTOCOL* Path);

// Gives the port, and its own path, the line settings that a console's path has for it.
EFI_STATUS ComAttributesFromInstance(BMM_TERMINAL_CTX& Port, const EFI_DEVICE_PATH_PROTOCOL* Instance);

// The port's path as it stands, with the node of that terminal type.
DevicePathPtr TerminalPathOf(const BMM_TERMINAL_CTX& Port, UINTN TerminalType);

// Hardware flow control needs a node behind the UART node, for which the path is replaced by a longer one.
EFI_STATUS TerminalPathApplyComAttributes(DevicePathPtr& Path, const COM_ATTRIBUTES& Attributes);

}  // namespace Halvane
