// Searching the handle database, and being told of what is added to it.
#pragma once

#include <Uefi/BootServices.h>

namespace Core {

// An interface of the protocol has just been installed.
void SignalRegistrations(const EFI_GUID& Protocol);

EFI_STATUS RegisterProtocolNotify(const EFI_GUID* Protocol, EFI_EVENT Event, void** Registration);
EFI_STATUS LocateProtocol(const EFI_GUID* Protocol, void* Registration, void** Interface);
EFI_STATUS LocateHandle(EFI_LOCATE_SEARCH_TYPE How, const EFI_GUID* Protocol, void* Registration, UINTN* Size,
                        EFI_HANDLE* Buffer);
EFI_STATUS LocateHandleBuffer(EFI_LOCATE_SEARCH_TYPE How, const EFI_GUID* Protocol, void* Registration, UINTN* Count,
                              EFI_HANDLE** Buffer);
EFI_STATUS LocateDevicePath(const EFI_GUID* Protocol, const EFI_DEVICE_PATH_PROTOCOL** Path, EFI_HANDLE* Device);

}  // namespace Core
