// The root bus and the walk over its functions.

#include "PlatformBdsLib/Devices.h"

#include <Library/GenericBdsLib/Connect.h>

namespace {

constexpr FixedDevicePath PCI_ROOT_BRIDGE_PATH{PCI_ROOT_NODE};

EFI_STATUS ReadPciHeaderAndCall(EFI_HANDLE Handle, EFI_PCI_IO_PROTOCOL* PciIo, PCI_DEVICE_CALLBACK Callback) {
  PCI_CONFIG_HEADER Header{};
  RETURN_IF_ERROR(PciIo->Pci.Read(PciIo, EfiPciIoWidthUint32, 0, sizeof(Header) / sizeof(UINT32), &Header));
  return Callback(Handle, PciIo, Header);
}

}  // namespace

EFI_STATUS ConnectPciRootBridge() {
  BdsLibConnectPath(PCI_ROOT_BRIDGE_PATH.Get());
  const PATH_MATCH Bridge = LocateAlongPath<EFI_DEVICE_PATH_PROTOCOL>(PCI_ROOT_BRIDGE_PATH.Get());
  return Bridge ? gBS->ConnectController(Bridge.Handle, nullptr, nullptr, /*Recursive=*/false) : EFI_NOT_FOUND;
}

EFI_STATUS ForEachPciDevice(PCI_DEVICE_CALLBACK Callback) {
  return ForEachProtocolInstance<EFI_PCI_IO_PROTOCOL>(
      [Callback](EFI_HANDLE Handle, EFI_PCI_IO_PROTOCOL* PciIo) { ReadPciHeaderAndCall(Handle, PciIo, Callback); });
}
