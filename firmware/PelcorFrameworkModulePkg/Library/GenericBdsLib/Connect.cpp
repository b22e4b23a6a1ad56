// Connecting all controllers, those along a path, or the USB host controllers.

#include <IndustryStandard/Pci.h>
#include <Library/DevicePathLib.h>
#include <Library/GenericBdsLib/Connect.h>
#include <Library/GenericBdsLib/Console.h>
#include <Library/ProtocolLib.h>
#include <Protocol/PciIo.h>

namespace {

// Each round connects the deepest handle along the path, whose driver then makes the next one.
EFI_STATUS ConnectInstance(const EFI_DEVICE_PATH_PROTOCOL* Instance, bool DispatchAllowed) {
  PATH_MATCH Deepest;
  do {
    EFI_HANDLE Previous = Deepest.Handle;
    Deepest = LocateAlongPath<EFI_DEVICE_PATH_PROTOCOL>(Instance);
    if (!Deepest) {
      return EFI_NOT_FOUND;
    }
    if (Deepest.Handle == Previous) {
      RETURN_IF_ERROR(DispatchAllowed ? gDS->Dispatch() : EFI_NOT_FOUND);
    }
    gBS->ConnectController(Deepest.Handle, nullptr, Deepest.Rest, /*Recursive=*/false);
  } while (!DevicePathIsEnd(Deepest.Rest));
  return EFI_SUCCESS;
}

bool IsUsbHost(EFI_PCI_IO_PROTOCOL* PciIo, UINT8 HostControllerPI) {
  PCI_CLASS_CODE Class{};
  return !EFI_ERROR(PciIo->Pci.Read(PciIo, EfiPciIoWidthUint8, PCI_CLASS_CODE_OFFSET, sizeof(Class), &Class)) &&
         Class.IsKindOf(PCI_CLASS_USB) && (HostControllerPI == USB_HOST_ANY || HostControllerPI == Class.Interface);
}

}  // namespace

void BdsLibConnectAll() {
  BdsLibConnectDefaultConsoles();
  ConnectAllUntilNoNewDrivers();
  BdsLibConnectDefaultConsoles();
}

void ConnectAllUntilNoNewDrivers() {
  do {
    ConnectEveryHandle();
  } while (!EFI_ERROR(gDS->Dispatch()));
}

EFI_STATUS ConnectEveryHandle() {
  const HandleList Handles = HandleList::All();
  for (EFI_HANDLE Handle : Handles) {
    gBS->ConnectController(Handle, nullptr, nullptr, /*Recursive=*/true);
  }
  return Handles.Status();
}

EFI_STATUS DisconnectEveryHandle() {
  const HandleList Handles = HandleList::All();
  for (EFI_HANDLE Handle : Handles) {
    gBS->DisconnectController(Handle, nullptr, nullptr);
  }
  return Handles.Status();
}

EFI_STATUS ConnectDevicePathWorker(const EFI_DEVICE_PATH_PROTOCOL* DevicePath, bool DispatchAllowed) {
  if (DevicePath == nullptr) {
    return EFI_SUCCESS;
  }
  // The path may be that of a handle, which a driver can take away while it is being connected.
  const DevicePathPtr Copy = DevicePathDuplicate(DevicePath);
  EFI_STATUS Status = EFI_OUT_OF_RESOURCES;
  for (const EFI_DEVICE_PATH_PROTOCOL* Instance : InstancesOf(Copy.get())) {
    Status = ConnectInstance(Instance, DispatchAllowed);
  }
  return Status;
}

EFI_STATUS ConnectUsbHostsForShortForm(UINT8 HostControllerPI, const EFI_DEVICE_PATH_PROTOCOL* RemainingDevicePath) {
  const bool IsKnownInterface =
      HostControllerPI == USB_HOST_ANY || HostControllerPI == USB_HOST_UHCI || HostControllerPI == USB_HOST_EHCI;
  if (!IsUsbShortFormNode(RemainingDevicePath) || !IsKnownInterface) {
    return EFI_INVALID_PARAMETER;
  }
  EFI_STATUS Status = EFI_NOT_FOUND;
  for (const auto [Handle, PciIo] : HandlesWith<EFI_PCI_IO_PROTOCOL>()) {
    if (IsUsbHost(PciIo, HostControllerPI) &&
        !EFI_ERROR(gBS->ConnectController(Handle, nullptr, RemainingDevicePath, /*Recursive=*/false))) {
      Status = EFI_SUCCESS;
    }
  }
  return Status;
}
