// Classifies device paths by their nodes.

#include "GenericBdsLib/BootType.h"

#include <Library/DevicePathLib.h>

namespace {

struct TELLING_NODE {
  DEVICE_PATH_KIND Kind;
  BOOT_TYPE Type;
};

constexpr TELLING_NODE TELLING_NODES[] = {
    {ATAPI_DEVICE_PATH::Kind, BOOT_TYPE::Atapi},
    {SCSI_DEVICE_PATH::Kind, BOOT_TYPE::Scsi},
    {USB_DEVICE_PATH::Kind, BOOT_TYPE::Usb},
    {SATA_DEVICE_PATH::Kind, BOOT_TYPE::Sata},
    {MAC_ADDR_DEVICE_PATH::Kind, BOOT_TYPE::Network},
    {IPV4_DEVICE_PATH::Kind, BOOT_TYPE::Network},
    {IPV6_DEVICE_PATH::Kind, BOOT_TYPE::Network},
    {VLAN_DEVICE_PATH::Kind, BOOT_TYPE::Network},
    {HARDDRIVE_DEVICE_PATH::Kind, BOOT_TYPE::Partition},
    {CDROM_DEVICE_PATH::Kind, BOOT_TYPE::CdRomImage},
};

BOOT_TYPE TypeOfKind(DEVICE_PATH_KIND Kind, BOOT_TYPE Otherwise) {
  const auto* Entry = std::ranges::find(TELLING_NODES, Kind, &TELLING_NODE::Kind);
  return Entry != std::end(TELLING_NODES) ? Entry->Type : Otherwise;
}

template <typename Layout>
bool IsFloppy(const EFI_DEVICE_PATH_PROTOCOL* Node) {
  const auto* Acpi = NodeAs<Layout>(Node);
  return Acpi != nullptr && PnpNumber(Acpi->HID) == PnpNumber(PNP_FLOPPY);
}

// Otherwise the node is only a bus on the way. A logical unit belongs to the node in front of it.
bool NamesTheDevice(const EFI_DEVICE_PATH_PROTOCOL* Node) {
  const EFI_DEVICE_PATH_PROTOCOL* Next = DevicePathNextNode(Node);
  return DevicePathIsEndType(Next->Kind() == DEVICE_LOGICAL_UNIT_DEVICE_PATH::Kind ? DevicePathNextNode(Next) : Next);
}

BOOT_TYPE BootTypeOfNode(const EFI_DEVICE_PATH_PROTOCOL* Node) {
  if (IsFloppy<ACPI_HID_DEVICE_PATH>(Node) || IsFloppy<ACPI_EXTENDED_HID_DEVICE_PATH>(Node)) {
    return BOOT_TYPE::Floppy;
  }
  if (Node->Type == MESSAGING_DEVICE_PATH) {
    return NamesTheDevice(Node) ? TypeOfKind(Node->Kind(), BOOT_TYPE::OtherMessaging) : BOOT_TYPE::Unknown;
  }
  return Node->Type == BBS_DEVICE_PATH ? BOOT_TYPE::Legacy : TypeOfKind(Node->Kind(), BOOT_TYPE::Unknown);
}

}  // namespace

BOOT_TYPE BootTypeOfDevicePath(const EFI_DEVICE_PATH_PROTOCOL* DevicePath) {
  for (const EFI_DEVICE_PATH_PROTOCOL* Node : NodesOf(DevicePath)) {
    if (const BOOT_TYPE Type = BootTypeOfNode(Node); Type != BOOT_TYPE::Unknown) {
      return Type;
    }
  }
  return BOOT_TYPE::Unknown;
}
