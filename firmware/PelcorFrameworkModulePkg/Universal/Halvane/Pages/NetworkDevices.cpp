// Finding MAC addresses in device paths.

#include "Halvane/Pages/NetworkDevices.h"

#include <Library/DevicePathLib.h>
#include <Library/HiiServicesLib.h>
#include <Library/ProtocolLib.h>
#include <Protocol/PciIo.h>

namespace Halvane {
namespace {

// That of the last VLAN node; 0 without one.
UINT16 VlanIdOf(const EFI_DEVICE_PATH_PROTOCOL* Path) {
  UINT16 Id = 0;
  for (const EFI_DEVICE_PATH_PROTOCOL* Node : NodesOf(Path)) {
    if (const auto* Vlan = NodeAs<VLAN_DEVICE_PATH>(Node)) {
      Id = Vlan->VlanId;
    }
  }
  return Id;
}

MAC_TEXT FormatMacAddressText(const MAC_ADDR_DEVICE_PATH& Node) {
  MAC_TEXT Text{u"MAC"};
  const auto Append = [&Text](const CHAR16* Format, UINT16 Value) {
    const std::span<CHAR16> Rest = std::span{Text}.subspan(StrLen(Text.data()));
    UnicodeFormat(Rest.data(), Rest.size_bytes(), Format, Value);
  };
  for (const UINT8 Byte : MacAddressOf(Node)) {
    Append(u":%02x", Byte);
  }
  if (const UINT16 VlanId = VlanIdOf(&Node.Header); VlanId != 0) {
    Append(u"\\%04x", VlanId);
  }
  return Text;
}

// False when the path, which may be null, has no address to add.
bool ScanPathForMacNode(const EFI_DEVICE_PATH_PROTOCOL* Path, NETWORK_DEVICE_LIST& Addresses) {
  const auto* Node = FindNode<MAC_ADDR_DEVICE_PATH>(Path);
  return Node != nullptr && Addresses.Append(FormatMacAddressText(*Node));
}

void ScanChildren(EFI_HANDLE Controller, NETWORK_DEVICE_LIST& Addresses) {
  PoolPtr<EFI_OPEN_PROTOCOL_INFORMATION_ENTRY> Entries;
  UINTN Count = 0;
  if (EFI_ERROR(gBS->OpenProtocolInformation(Controller, &EFI_PCI_IO_PROTOCOL::Guid, OutPtr{Entries}, &Count))) {
    return;
  }
  for (const EFI_OPEN_PROTOCOL_INFORMATION_ENTRY& Entry : std::span{Entries.get(), Count}) {
    if ((Entry.Attributes & EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER) != 0) {
      ScanPathForMacNode(DevicePathOfHandle(Entry.ControllerHandle), Addresses);
    }
  }
}

}  // namespace

NETWORK_DEVICE_LIST NetworkEntriesForHandle(EFI_HII_HANDLE Handle) {
  NETWORK_DEVICE_LIST Addresses;
  EFI_HANDLE DriverHandle = nullptr;
  if (EFI_ERROR(gHiiDatabaseProtocol->GetPackageListHandle(gHiiDatabaseProtocol, Handle, &DriverHandle))) {
    return Addresses;
  }
  const EFI_DEVICE_PATH_PROTOCOL* Path = DevicePathOfHandle(DriverHandle);
  if (Path == nullptr || ScanPathForMacNode(Path, Addresses)) {
    return Addresses;
  }
  if (const PATH_MATCH Controller = LocateAlongPath<EFI_DEVICE_PATH_PROTOCOL>(Path);
      Controller && DevicePathIsEnd(Controller.Rest)) {
    ScanChildren(Controller.Handle, Addresses);
  }
  return Addresses;
}

}  // namespace Halvane
