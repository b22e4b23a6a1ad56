// Who has which interface open, and for what.
#pragma once

#include "Core/Handles.h"

namespace Core {

// One party of each opening on any of a handle's interfaces that has the attribute, without repeats. A null Agent
// stands for any.
EFI_STATUS CollectParties(EFI_HANDLE Handle, UINT32 Attribute, EFI_HANDLE Agent, EFI_HANDLE OPENING::*Party,
                          PoolVector<EFI_HANDLE>& Found);

// Disconnects the driver that manages a handle through the protocol, when there is one.
EFI_STATUS EvictDriver(EFI_HANDLE Handle, const EFI_GUID& Protocol);

// Whether somebody has the interface open in a way that forbids taking it away.
bool IsHeld(EFI_HANDLE Handle, const EFI_GUID& Protocol);

// Forgets all that an image, which is about to go, has left open.
void CloseAllOf(EFI_HANDLE Agent);

EFI_STATUS HandleProtocol(EFI_HANDLE Handle, const EFI_GUID* Protocol, void** Interface);
EFI_STATUS OpenProtocol(EFI_HANDLE Handle, const EFI_GUID* Protocol, void** Interface, EFI_HANDLE Agent,
                        EFI_HANDLE Controller, UINT32 Attributes);
EFI_STATUS CloseProtocol(EFI_HANDLE Handle, const EFI_GUID* Protocol, EFI_HANDLE Agent, EFI_HANDLE Controller);
EFI_STATUS OpenProtocolInformation(EFI_HANDLE Handle, const EFI_GUID* Protocol, OPENING** Entries, UINTN* Count);

}  // namespace Core
