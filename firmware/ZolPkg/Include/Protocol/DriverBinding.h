// How ConnectController and DisconnectController start and stop a driver on a controller.
#pragma once

#include <Uefi/Types.h>

struct EFI_DRIVER_BINDING_PROTOCOL {
  static constexpr EFI_GUID Guid = "18A031AB-B443-4D1A-A5C0-0C09261E9F71"_guid;

  EFI_STATUS (*Supported)(EFI_DRIVER_BINDING_PROTOCOL* This, EFI_HANDLE Controller,
                          const EFI_DEVICE_PATH_PROTOCOL* RemainingPath);
  EFI_STATUS (*Start)(EFI_DRIVER_BINDING_PROTOCOL* This, EFI_HANDLE Controller,
                      const EFI_DEVICE_PATH_PROTOCOL* RemainingPath);
  // With no children it lets go of the controller itself.
  EFI_STATUS (*Stop)(EFI_DRIVER_BINDING_PROTOCOL* This, EFI_HANDLE Controller, UINTN ChildCount,
                     const EFI_HANDLE* Children);
  UINT32 Version;  // The highest is asked first.
  EFI_HANDLE ImageHandle;
  EFI_HANDLE DriverBindingHandle;
};
static_assert(sizeof(EFI_DRIVER_BINDING_PROTOCOL) == 48);
