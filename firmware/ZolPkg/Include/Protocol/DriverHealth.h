// The UEFI driver health protocol, through which a driver reports on its controllers and repairs them.
#pragma once

#include <Uefi/Hii.h>
#include <Uefi/Types.h>

enum EFI_DRIVER_HEALTH_STATUS : UINT32 {
  EfiDriverHealthStatusHealthy,
  EfiDriverHealthStatusRepairRequired,
  EfiDriverHealthStatusConfigurationRequired,
  EfiDriverHealthStatusFailed,
  EfiDriverHealthStatusReconnectRequired,
  EfiDriverHealthStatusRebootRequired,
};

// A list of them ends at one without a handle.
struct EFI_DRIVER_HEALTH_HII_MESSAGE {
  EFI_HII_HANDLE HiiHandle;
  EFI_STRING_ID StringId;
  UINT64 MessageCode;
};
static_assert(sizeof(EFI_DRIVER_HEALTH_HII_MESSAGE) == 24);

// A Limit of 0 means that the driver cannot tell how far it is.
using EFI_DRIVER_HEALTH_REPAIR_NOTIFY = EFI_STATUS (*)(UINTN Value, UINTN Limit);

struct EFI_DRIVER_HEALTH_PROTOCOL {
  static constexpr EFI_GUID Guid = "2A534210-9280-41D8-AE79-CADA01A2B127"_guid;
  using Self = EFI_DRIVER_HEALTH_PROTOCOL;

  // Without a controller, the status of all that the driver manages. The last two may be null; the caller frees the
  // messages.
  EFI_STATUS (*GetHealthStatus)(Self* This, EFI_HANDLE ControllerHandle, EFI_HANDLE ChildHandle,
                                EFI_DRIVER_HEALTH_STATUS* HealthStatus, EFI_DRIVER_HEALTH_HII_MESSAGE** MessageList,
                                EFI_HII_HANDLE* FormHiiHandle);
  EFI_STATUS (*Repair)(Self* This, EFI_HANDLE ControllerHandle, EFI_HANDLE ChildHandle,
                       EFI_DRIVER_HEALTH_REPAIR_NOTIFY RepairNotify);
};
