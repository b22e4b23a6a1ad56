// What the drivers say of their controllers' health, and the repairs that they ask for.
#pragma once

#include <Library/MemoryAllocationLib.h>
#include <Protocol/DriverHealth.h>

namespace Halvane {

// A healthy driver has one record, without a controller. Any other has one for each controller and child that it
// answers for.
struct DRIVER_HEALTH_RECORD {
  EFI_HANDLE DriverHandle;
  EFI_DRIVER_HEALTH_PROTOCOL* DriverHealth;
  EFI_HANDLE ControllerHandle;
  EFI_HANDLE ChildHandle;
  EFI_DRIVER_HEALTH_STATUS HealthStatus;
  PoolPtr<EFI_DRIVER_HEALTH_HII_MESSAGE[]> MessageList;
  EFI_HII_HANDLE FormHiiHandle;  // where the controller is configured
};

using HealthRecords = PoolVector<DRIVER_HEALTH_RECORD>;

HealthRecords CollectHealthRecords();
bool AllDriversHealthy();

// Null when the message names no text, or one that cannot be had.
PoolString HealthMessageText(const EFI_DRIVER_HEALTH_HII_MESSAGE& Message);

// Resets the system after the last of them when any repair needs that.
void RepairAllControllers(std::span<const DRIVER_HEALTH_RECORD> Records);

}  // namespace Halvane
