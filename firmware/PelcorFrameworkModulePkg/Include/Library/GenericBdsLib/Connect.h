// Making drivers bind to the controllers that a boot needs. A controller that no driver takes is not an error.
#pragma once

#include <Base.h>
#include <Protocol/DevicePath.h>

// Everything, with the default consoles before and after.
void BdsLibConnectAll();

// Goes on for as long as the dispatcher finds drivers that the new controllers have made ready to run.
void ConnectAllUntilNoNewDrivers();

// These two fail only when the handles cannot be listed.
EFI_STATUS ConnectEveryHandle();
EFI_STATUS DisconnectEveryHandle();

// Connects the controllers along each instance of the path, and gives the result of the last instance alone.
EFI_STATUS ConnectDevicePathWorker(const EFI_DEVICE_PATH_PROTOCOL* DevicePath, bool DispatchAllowed);

inline EFI_STATUS BdsLibConnectPath(const EFI_DEVICE_PATH_PROTOCOL* DevicePath) {
  return ConnectDevicePathWorker(DevicePath, /*DispatchAllowed=*/true);
}

// The programming interfaces of USB host controllers.
inline constexpr UINT8 USB_HOST_UHCI = 0x00;
inline constexpr UINT8 USB_HOST_EHCI = 0x20;
inline constexpr UINT8 USB_HOST_ANY = 0xFF;

// A USB class or WWID node, which names a device by what it is and not by where it is plugged in.
inline bool IsUsbShortFormNode(const EFI_DEVICE_PATH_PROTOCOL* Node) {
  return NodeAs<USB_CLASS_DEVICE_PATH>(Node) != nullptr || NodeAs<USB_WWID_DEVICE_PATH>(Node) != nullptr;
}

// Asks each USB host controller for the device of such a node. Not-found when none of them could be connected.
EFI_STATUS ConnectUsbHostsForShortForm(UINT8 HostControllerPI, const EFI_DEVICE_PATH_PROTOCOL* RemainingDevicePath);
