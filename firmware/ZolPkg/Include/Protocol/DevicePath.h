// The UEFI device path: the node header and the layout of every node kind that the firmware reads or writes.
//
// Each layout knows its kind and fills in its own header, so a node is made by naming its fields:
// `PCI_DEVICE_PATH{.Function = 1, .Device = 2}`. `NodeAs` is the way back from a header to a layout.
#pragma once

#include <Base.h>

inline constexpr UINT8 HARDWARE_DEVICE_PATH = 0x01;
inline constexpr UINT8 ACPI_DEVICE_PATH = 0x02;
inline constexpr UINT8 MESSAGING_DEVICE_PATH = 0x03;
inline constexpr UINT8 MEDIA_DEVICE_PATH = 0x04;
inline constexpr UINT8 BBS_DEVICE_PATH = 0x05;
inline constexpr UINT8 END_DEVICE_PATH_TYPE = 0x7F;

inline constexpr UINT8 END_INSTANCE_DEVICE_PATH_SUBTYPE = 0x01;
inline constexpr UINT8 END_ENTIRE_DEVICE_PATH_SUBTYPE = 0xFF;

struct DEVICE_PATH_KIND {
  UINT8 Type;
  UINT8 SubType;

  friend constexpr bool operator==(DEVICE_PATH_KIND, DEVICE_PATH_KIND) = default;
};

// The header of a node. A path is a pointer to the first of a packed run of nodes.
struct [[gnu::packed]] EFI_DEVICE_PATH_PROTOCOL {
  static constexpr EFI_GUID Guid = "09576E91-6D3F-11D2-8E39-00A0C969723B"_guid;

  UINT8 Type;
  UINT8 SubType;
  UINT16 Length;  // Of the whole node.

  [[nodiscard]] constexpr DEVICE_PATH_KIND Kind() const { return {Type, SubType}; }
};
static_assert(sizeof(EFI_DEVICE_PATH_PROTOCOL) == 4);

inline constexpr EFI_DEVICE_PATH_PROTOCOL DEVICE_PATH_END_NODE{END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE, 4};
inline constexpr EFI_DEVICE_PATH_PROTOCOL DEVICE_PATH_END_INSTANCE_NODE{END_DEVICE_PATH_TYPE,
                                                                        END_INSTANCE_DEVICE_PATH_SUBTYPE, 4};

template <typename Layout>
constexpr EFI_DEVICE_PATH_PROTOCOL HeaderFor() {
  return {Layout::Kind.Type, Layout::Kind.SubType, sizeof(Layout)};
}

// The node as that layout, or null when it is null, of another kind or too short for the layout's fields. A layout
// that stands for one vendor's node also asks for that vendor's GUID.
template <typename Layout>
const Layout* NodeAs(const EFI_DEVICE_PATH_PROTOCOL* Node) {
  if (Node == nullptr || Node->Kind() != Layout::Kind || Node->Length < sizeof(Layout)) {
    return nullptr;
  }
  const auto* Typed = reinterpret_cast<const Layout*>(Node);
  if constexpr (requires { Layout::Vendor; }) {
    return Typed->Guid == Layout::Vendor ? Typed : nullptr;
  }
  return Typed;
}

template <typename Layout>
Layout* NodeAs(EFI_DEVICE_PATH_PROTOCOL* Node) {
  return const_cast<Layout*>(NodeAs<Layout>(static_cast<const EFI_DEVICE_PATH_PROTOCOL*>(Node)));
}

// What a node holds behind its layout's fields: a name, a serial number, vendor data.
template <typename Layout>
Bytes NodeTail(const Layout& Node) {
  return BytesAt(&Node, Node.Header.Length).subspan(sizeof(Layout));
}

// A whole path held by value, which can be a constant: `constexpr FixedDevicePath Path{PCI_ROOT_NODE, PciNode(1, 1)};`
template <typename... Layouts>
class FixedDevicePath {
 public:
  constexpr explicit FixedDevicePath(const Layouts&... Nodes) {
    UINTN Used = 0;
    const auto Put = [&](const auto& Node) {
      for (const UINT8 Byte : std::bit_cast<std::array<UINT8, sizeof(Node)>>(Node)) {
        Stored[Used++] = Byte;
      }
    };
    (Put(Nodes), ..., Put(DEVICE_PATH_END_NODE));
  }

  [[nodiscard]] const EFI_DEVICE_PATH_PROTOCOL* Get() const {
    return reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(Stored.data());
  }

 private:
  std::array<UINT8, (sizeof(Layouts) + ... + sizeof(DEVICE_PATH_END_NODE))> Stored{};
};

// Hardware

struct [[gnu::packed]] PCI_DEVICE_PATH {
  static constexpr DEVICE_PATH_KIND Kind{HARDWARE_DEVICE_PATH, 0x01};
  EFI_DEVICE_PATH_PROTOCOL Header = HeaderFor<PCI_DEVICE_PATH>();
  UINT8 Function{};
  UINT8 Device{};
};
static_assert(sizeof(PCI_DEVICE_PATH) == 6);

constexpr PCI_DEVICE_PATH PciNode(UINT8 Device, UINT8 Function) {
  return {.Function = Function, .Device = Device};
}

struct [[gnu::packed]] PCCARD_DEVICE_PATH {
  static constexpr DEVICE_PATH_KIND Kind{HARDWARE_DEVICE_PATH, 0x02};
  EFI_DEVICE_PATH_PROTOCOL Header = HeaderFor<PCCARD_DEVICE_PATH>();
  UINT8 FunctionNumber{};
};
static_assert(sizeof(PCCARD_DEVICE_PATH) == 5);

struct [[gnu::packed]] MEMMAP_DEVICE_PATH {
  static constexpr DEVICE_PATH_KIND Kind{HARDWARE_DEVICE_PATH, 0x03};
  EFI_DEVICE_PATH_PROTOCOL Header = HeaderFor<MEMMAP_DEVICE_PATH>();
  UINT32 MemoryType{};
  UINT64 StartingAddress{};
  UINT64 EndingAddress{};
};
static_assert(sizeof(MEMMAP_DEVICE_PATH) == 24);

struct [[gnu::packed]] HARDWARE_VENDOR_DEVICE_PATH {
  static constexpr DEVICE_PATH_KIND Kind{HARDWARE_DEVICE_PATH, 0x04};
  EFI_DEVICE_PATH_PROTOCOL Header = HeaderFor<HARDWARE_VENDOR_DEVICE_PATH>();
  EFI_GUID Guid{};
};
static_assert(sizeof(HARDWARE_VENDOR_DEVICE_PATH) == 20);

struct [[gnu::packed]] CONTROLLER_DEVICE_PATH {
  static constexpr DEVICE_PATH_KIND Kind{HARDWARE_DEVICE_PATH, 0x05};
  EFI_DEVICE_PATH_PROTOCOL Header = HeaderFor<CONTROLLER_DEVICE_PATH>();
  UINT32 ControllerNumber{};
};
static_assert(sizeof(CONTROLLER_DEVICE_PATH) == 8);

// ACPI

// The compressed EISA form of "PNPxxxx".
constexpr UINT32 PnpId(UINT16 Number) {
  return static_cast<UINT32>(Number) << 16 | 0x41D0;
}
constexpr UINT16 PnpNumber(UINT32 Id) {
  return static_cast<UINT16>(Id >> 16);
}
constexpr bool IsPnpId(UINT32 Id) {
  return Id == PnpId(PnpNumber(Id));
}

inline constexpr UINT32 PNP_KEYBOARD = PnpId(0x0303);
inline constexpr UINT32 PNP_SERIAL_PORT = PnpId(0x0501);
inline constexpr UINT32 PNP_FLOPPY = PnpId(0x0604);
inline constexpr UINT32 PNP_PCI_ROOT = PnpId(0x0A03);

struct [[gnu::packed]] ACPI_HID_DEVICE_PATH {
  static constexpr DEVICE_PATH_KIND Kind{ACPI_DEVICE_PATH, 0x01};
  EFI_DEVICE_PATH_PROTOCOL Header = HeaderFor<ACPI_HID_DEVICE_PATH>();
  UINT32 HID{};
  UINT32 UID{};
};
static_assert(sizeof(ACPI_HID_DEVICE_PATH) == 12);

constexpr ACPI_HID_DEVICE_PATH AcpiNode(UINT32 Hid, UINT32 Uid = 0) {
  return {.HID = Hid, .UID = Uid};
}

inline constexpr ACPI_HID_DEVICE_PATH PCI_ROOT_NODE = AcpiNode(PNP_PCI_ROOT);

// Followed by three ASCII strings: the HID, the UID and the CID.
struct [[gnu::packed]] ACPI_EXTENDED_HID_DEVICE_PATH {
  static constexpr DEVICE_PATH_KIND Kind{ACPI_DEVICE_PATH, 0x02};
  EFI_DEVICE_PATH_PROTOCOL Header = HeaderFor<ACPI_EXTENDED_HID_DEVICE_PATH>();
  UINT32 HID{};
  UINT32 UID{};
  UINT32 CID{};
};
static_assert(sizeof(ACPI_EXTENDED_HID_DEVICE_PATH) == 16);

// Followed by any number of further addresses.
struct [[gnu::packed]] ACPI_ADR_DEVICE_PATH {
  static constexpr DEVICE_PATH_KIND Kind{ACPI_DEVICE_PATH, 0x03};
  EFI_DEVICE_PATH_PROTOCOL Header = HeaderFor<ACPI_ADR_DEVICE_PATH>();
  UINT32 ADR{};
};
static_assert(sizeof(ACPI_ADR_DEVICE_PATH) == 8);

// Messaging

struct [[gnu::packed]] ATAPI_DEVICE_PATH {
  static constexpr DEVICE_PATH_KIND Kind{MESSAGING_DEVICE_PATH, 0x01};
  EFI_DEVICE_PATH_PROTOCOL Header = HeaderFor<ATAPI_DEVICE_PATH>();
  UINT8 PrimarySecondary{};
  UINT8 SlaveMaster{};
  UINT16 Lun{};
};
static_assert(sizeof(ATAPI_DEVICE_PATH) == 8);

struct [[gnu::packed]] SCSI_DEVICE_PATH {
  static constexpr DEVICE_PATH_KIND Kind{MESSAGING_DEVICE_PATH, 0x02};
  EFI_DEVICE_PATH_PROTOCOL Header = HeaderFor<SCSI_DEVICE_PATH>();
  UINT16 Pun{};
  UINT16 Lun{};
};
static_assert(sizeof(SCSI_DEVICE_PATH) == 8);

struct [[gnu::packed]] FIBRECHANNEL_DEVICE_PATH {
  static constexpr DEVICE_PATH_KIND Kind{MESSAGING_DEVICE_PATH, 0x03};
  EFI_DEVICE_PATH_PROTOCOL Header = HeaderFor<FIBRECHANNEL_DEVICE_PATH>();
  UINT32 Reserved{};
  UINT64 WWN{};
  UINT64 Lun{};
};
static_assert(sizeof(FIBRECHANNEL_DEVICE_PATH) == 24);

struct [[gnu::packed]] F1394_DEVICE_PATH {
  static constexpr DEVICE_PATH_KIND Kind{MESSAGING_DEVICE_PATH, 0x04};
  EFI_DEVICE_PATH_PROTOCOL Header = HeaderFor<F1394_DEVICE_PATH>();
  UINT32 Reserved{};
  UINT64 Guid{};
};
static_assert(sizeof(F1394_DEVICE_PATH) == 16);

struct [[gnu::packed]] USB_DEVICE_PATH {
  static constexpr DEVICE_PATH_KIND Kind{MESSAGING_DEVICE_PATH, 0x05};
  EFI_DEVICE_PATH_PROTOCOL Header = HeaderFor<USB_DEVICE_PATH>();
  UINT8 ParentPortNumber{};
  UINT8 InterfaceNumber{};
};
static_assert(sizeof(USB_DEVICE_PATH) == 6);

struct [[gnu::packed]] I2O_DEVICE_PATH {
  static constexpr DEVICE_PATH_KIND Kind{MESSAGING_DEVICE_PATH, 0x06};
  EFI_DEVICE_PATH_PROTOCOL Header = HeaderFor<I2O_DEVICE_PATH>();
  UINT32 Tid{};
};
static_assert(sizeof(I2O_DEVICE_PATH) == 8);

struct [[gnu::packed]] INFINIBAND_DEVICE_PATH {
  static constexpr DEVICE_PATH_KIND Kind{MESSAGING_DEVICE_PATH, 0x09};
  EFI_DEVICE_PATH_PROTOCOL Header = HeaderFor<INFINIBAND_DEVICE_PATH>();
  UINT32 ResourceFlags{};
  EFI_GUID PortGid{};
  UINT64 ServiceId{};
  UINT64 TargetPortId{};
  UINT64 DeviceId{};
};
static_assert(sizeof(INFINIBAND_DEVICE_PATH) == 48);

// A terminal is one of these, with the GUID of its type.
struct [[gnu::packed]] MESSAGING_VENDOR_DEVICE_PATH {
  static constexpr DEVICE_PATH_KIND Kind{MESSAGING_DEVICE_PATH, 0x0A};
  EFI_DEVICE_PATH_PROTOCOL Header = HeaderFor<MESSAGING_VENDOR_DEVICE_PATH>();
  EFI_GUID Guid{};
};
static_assert(sizeof(MESSAGING_VENDOR_DEVICE_PATH) == 20);

inline constexpr EFI_GUID DEVICE_PATH_MESSAGING_UART_FLOW_CONTROL = "37499A9D-542F-4C89-A026-35DA142094E4"_guid;
inline constexpr UINT32 UART_FLOW_CONTROL_HARDWARE = 0x1;
inline constexpr UINT32 UART_FLOW_CONTROL_XON_XOFF = 0x2;

struct [[gnu::packed]] UART_FLOW_CONTROL_DEVICE_PATH {
  static constexpr DEVICE_PATH_KIND Kind{MESSAGING_DEVICE_PATH, 0x0A};
  static constexpr EFI_GUID Vendor = DEVICE_PATH_MESSAGING_UART_FLOW_CONTROL;
  EFI_DEVICE_PATH_PROTOCOL Header = HeaderFor<UART_FLOW_CONTROL_DEVICE_PATH>();
  EFI_GUID Guid = Vendor;
  UINT32 FlowControlMap{};
};
static_assert(sizeof(UART_FLOW_CONTROL_DEVICE_PATH) == 24);

struct [[gnu::packed]] SAS_DEVICE_PATH {
  static constexpr DEVICE_PATH_KIND Kind{MESSAGING_DEVICE_PATH, 0x0A};
  static constexpr EFI_GUID Vendor = "D487DDB4-008B-11D9-AFDC-001083FFCA4D"_guid;
  EFI_DEVICE_PATH_PROTOCOL Header = HeaderFor<SAS_DEVICE_PATH>();
  EFI_GUID Guid = Vendor;
  UINT32 Reserved{};
  UINT64 SasAddress{};
  UINT64 Lun{};
  UINT16 DeviceTopology{};
  UINT16 RelativeTargetPort{};
};
static_assert(sizeof(SAS_DEVICE_PATH) == 44);

struct [[gnu::packed]] DEBUGPORT_DEVICE_PATH {
  static constexpr DEVICE_PATH_KIND Kind{MESSAGING_DEVICE_PATH, 0x0A};
  static constexpr EFI_GUID Vendor = "EBA4E8D2-3858-41EC-A281-2647BA9660D0"_guid;
  EFI_DEVICE_PATH_PROTOCOL Header = HeaderFor<DEBUGPORT_DEVICE_PATH>();
  EFI_GUID Guid = Vendor;
};
static_assert(sizeof(DEBUGPORT_DEVICE_PATH) == 20);

struct [[gnu::packed]] MAC_ADDR_DEVICE_PATH {
  static constexpr DEVICE_PATH_KIND Kind{MESSAGING_DEVICE_PATH, 0x0B};
  EFI_DEVICE_PATH_PROTOCOL Header = HeaderFor<MAC_ADDR_DEVICE_PATH>();
  UINT8 MacAddress[32]{};
  UINT8 IfType{};
};
static_assert(sizeof(MAC_ADDR_DEVICE_PATH) == 37);

// The six bytes of an Ethernet address, or the whole field for any other type of interface.
inline Bytes MacAddressOf(const MAC_ADDR_DEVICE_PATH& Node) {
  constexpr UINT8 LAST_ETHERNET_TYPE = 1;
  constexpr UINTN ETHERNET_ADDRESS_SIZE = 6;
  return BytesAt(Node.MacAddress, Node.IfType <= LAST_ETHERNET_TYPE ? ETHERNET_ADDRESS_SIZE : sizeof(Node.MacAddress));
}

// The two IP layouts end where their oldest form does, so that every form is recognised.
struct [[gnu::packed]] IPV4_DEVICE_PATH {
  static constexpr DEVICE_PATH_KIND Kind{MESSAGING_DEVICE_PATH, 0x0C};
  EFI_DEVICE_PATH_PROTOCOL Header = HeaderFor<IPV4_DEVICE_PATH>();
  UINT8 LocalIpAddress[4]{};
  UINT8 RemoteIpAddress[4]{};
  UINT16 LocalPort{};
  UINT16 RemotePort{};
  UINT16 Protocol{};
  BOOLEAN StaticIpAddress{};
};
static_assert(sizeof(IPV4_DEVICE_PATH) == 19);

struct [[gnu::packed]] IPV6_DEVICE_PATH {
  static constexpr DEVICE_PATH_KIND Kind{MESSAGING_DEVICE_PATH, 0x0D};
  EFI_DEVICE_PATH_PROTOCOL Header = HeaderFor<IPV6_DEVICE_PATH>();
  UINT8 LocalIpAddress[16]{};
  UINT8 RemoteIpAddress[16]{};
  UINT16 LocalPort{};
  UINT16 RemotePort{};
  UINT16 Protocol{};
  UINT8 IpAddressOrigin{};
};
static_assert(sizeof(IPV6_DEVICE_PATH) == 43);

struct [[gnu::packed]] UART_DEVICE_PATH {
  static constexpr DEVICE_PATH_KIND Kind{MESSAGING_DEVICE_PATH, 0x0E};
  EFI_DEVICE_PATH_PROTOCOL Header = HeaderFor<UART_DEVICE_PATH>();
  UINT32 Reserved{};
  UINT64 BaudRate{};
  UINT8 DataBits{};
  UINT8 Parity{};
  UINT8 StopBits{};
};
static_assert(sizeof(UART_DEVICE_PATH) == 19);

struct [[gnu::packed]] USB_CLASS_DEVICE_PATH {
  static constexpr DEVICE_PATH_KIND Kind{MESSAGING_DEVICE_PATH, 0x0F};
  EFI_DEVICE_PATH_PROTOCOL Header = HeaderFor<USB_CLASS_DEVICE_PATH>();
  UINT16 VendorId{};
  UINT16 ProductId{};
  UINT8 DeviceClass{};
  UINT8 DeviceSubClass{};
  UINT8 DeviceProtocol{};
};
static_assert(sizeof(USB_CLASS_DEVICE_PATH) == 11);

// Followed by the serial number in UCS-2.
struct [[gnu::packed]] USB_WWID_DEVICE_PATH {
  static constexpr DEVICE_PATH_KIND Kind{MESSAGING_DEVICE_PATH, 0x10};
  EFI_DEVICE_PATH_PROTOCOL Header = HeaderFor<USB_WWID_DEVICE_PATH>();
  UINT16 InterfaceNumber{};
  UINT16 VendorId{};
  UINT16 ProductId{};
};
static_assert(sizeof(USB_WWID_DEVICE_PATH) == 10);

struct [[gnu::packed]] DEVICE_LOGICAL_UNIT_DEVICE_PATH {
  static constexpr DEVICE_PATH_KIND Kind{MESSAGING_DEVICE_PATH, 0x11};
  EFI_DEVICE_PATH_PROTOCOL Header = HeaderFor<DEVICE_LOGICAL_UNIT_DEVICE_PATH>();
  UINT8 Lun{};
};
static_assert(sizeof(DEVICE_LOGICAL_UNIT_DEVICE_PATH) == 5);

struct [[gnu::packed]] SATA_DEVICE_PATH {
  static constexpr DEVICE_PATH_KIND Kind{MESSAGING_DEVICE_PATH, 0x12};
  EFI_DEVICE_PATH_PROTOCOL Header = HeaderFor<SATA_DEVICE_PATH>();
  UINT16 HBAPortNumber{};
  UINT16 PortMultiplierPortNumber{};
  UINT16 Lun{};
};
static_assert(sizeof(SATA_DEVICE_PATH) == 10);

// Followed by the target's name in ASCII.
struct [[gnu::packed]] ISCSI_DEVICE_PATH {
  static constexpr DEVICE_PATH_KIND Kind{MESSAGING_DEVICE_PATH, 0x13};
  EFI_DEVICE_PATH_PROTOCOL Header = HeaderFor<ISCSI_DEVICE_PATH>();
  UINT16 NetworkProtocol{};
  UINT16 LoginOption{};
  UINT64 Lun{};
  UINT16 TargetPortalGroupTag{};
};
static_assert(sizeof(ISCSI_DEVICE_PATH) == 18);

struct [[gnu::packed]] VLAN_DEVICE_PATH {
  static constexpr DEVICE_PATH_KIND Kind{MESSAGING_DEVICE_PATH, 0x14};
  EFI_DEVICE_PATH_PROTOCOL Header = HeaderFor<VLAN_DEVICE_PATH>();
  UINT16 VlanId{};
};
static_assert(sizeof(VLAN_DEVICE_PATH) == 6);

// Media

inline constexpr UINT8 MBR_TYPE_PCAT = 0x01;
inline constexpr UINT8 MBR_TYPE_GPT = 0x02;

inline constexpr UINT8 SIGNATURE_TYPE_NONE = 0x00;
inline constexpr UINT8 SIGNATURE_TYPE_MBR = 0x01;
inline constexpr UINT8 SIGNATURE_TYPE_GUID = 0x02;

// The four bytes of an MBR signature are `Signature.Data1`.
struct [[gnu::packed]] HARDDRIVE_DEVICE_PATH {
  static constexpr DEVICE_PATH_KIND Kind{MEDIA_DEVICE_PATH, 0x01};
  EFI_DEVICE_PATH_PROTOCOL Header = HeaderFor<HARDDRIVE_DEVICE_PATH>();
  UINT32 PartitionNumber{};
  UINT64 PartitionStart{};
  UINT64 PartitionSize{};
  EFI_GUID Signature{};
  UINT8 MBRType{};
  UINT8 SignatureType{};
};
static_assert(sizeof(HARDDRIVE_DEVICE_PATH) == 42);

struct [[gnu::packed]] CDROM_DEVICE_PATH {
  static constexpr DEVICE_PATH_KIND Kind{MEDIA_DEVICE_PATH, 0x02};
  EFI_DEVICE_PATH_PROTOCOL Header = HeaderFor<CDROM_DEVICE_PATH>();
  UINT32 BootEntry{};
  UINT64 PartitionStart{};
  UINT64 PartitionSize{};
};
static_assert(sizeof(CDROM_DEVICE_PATH) == 24);

struct [[gnu::packed]] MEDIA_VENDOR_DEVICE_PATH {
  static constexpr DEVICE_PATH_KIND Kind{MEDIA_DEVICE_PATH, 0x03};
  EFI_DEVICE_PATH_PROTOCOL Header = HeaderFor<MEDIA_VENDOR_DEVICE_PATH>();
  EFI_GUID Guid{};
};
static_assert(sizeof(MEDIA_VENDOR_DEVICE_PATH) == 20);

// Followed by the name in UCS-2, at any byte address.
struct [[gnu::packed]] FILEPATH_DEVICE_PATH {
  static constexpr DEVICE_PATH_KIND Kind{MEDIA_DEVICE_PATH, 0x04};
  EFI_DEVICE_PATH_PROTOCOL Header = HeaderFor<FILEPATH_DEVICE_PATH>();
};
static_assert(sizeof(FILEPATH_DEVICE_PATH) == 4);

struct [[gnu::packed]] MEDIA_PROTOCOL_DEVICE_PATH {
  static constexpr DEVICE_PATH_KIND Kind{MEDIA_DEVICE_PATH, 0x05};
  EFI_DEVICE_PATH_PROTOCOL Header = HeaderFor<MEDIA_PROTOCOL_DEVICE_PATH>();
  EFI_GUID Protocol{};
};
static_assert(sizeof(MEDIA_PROTOCOL_DEVICE_PATH) == 20);

struct [[gnu::packed]] MEDIA_FW_VOL_FILEPATH_DEVICE_PATH {
  static constexpr DEVICE_PATH_KIND Kind{MEDIA_DEVICE_PATH, 0x06};
  EFI_DEVICE_PATH_PROTOCOL Header = HeaderFor<MEDIA_FW_VOL_FILEPATH_DEVICE_PATH>();
  EFI_GUID FvFileName{};
};
static_assert(sizeof(MEDIA_FW_VOL_FILEPATH_DEVICE_PATH) == 20);

struct [[gnu::packed]] MEDIA_FW_VOL_DEVICE_PATH {
  static constexpr DEVICE_PATH_KIND Kind{MEDIA_DEVICE_PATH, 0x07};
  EFI_DEVICE_PATH_PROTOCOL Header = HeaderFor<MEDIA_FW_VOL_DEVICE_PATH>();
  EFI_GUID FvName{};
};
static_assert(sizeof(MEDIA_FW_VOL_DEVICE_PATH) == 20);

struct [[gnu::packed]] MEDIA_RELATIVE_OFFSET_RANGE_DEVICE_PATH {
  static constexpr DEVICE_PATH_KIND Kind{MEDIA_DEVICE_PATH, 0x08};
  EFI_DEVICE_PATH_PROTOCOL Header = HeaderFor<MEDIA_RELATIVE_OFFSET_RANGE_DEVICE_PATH>();
  UINT32 Reserved{};
  UINT64 StartingOffset{};
  UINT64 EndingOffset{};
};
static_assert(sizeof(MEDIA_RELATIVE_OFFSET_RANGE_DEVICE_PATH) == 24);

// Legacy boot devices

inline constexpr UINT16 BBS_TYPE_FLOPPY = 0x01;
inline constexpr UINT16 BBS_TYPE_HARDDRIVE = 0x02;
inline constexpr UINT16 BBS_TYPE_CDROM = 0x03;
inline constexpr UINT16 BBS_TYPE_PCMCIA = 0x04;
inline constexpr UINT16 BBS_TYPE_USB = 0x05;
inline constexpr UINT16 BBS_TYPE_EMBEDDED_NETWORK = 0x06;
inline constexpr UINT16 BBS_TYPE_BEV = 0x80;
inline constexpr UINT16 BBS_TYPE_UNKNOWN = 0xFF;

// Followed by the description in ASCII.
struct [[gnu::packed]] BBS_BBS_DEVICE_PATH {
  static constexpr DEVICE_PATH_KIND Kind{BBS_DEVICE_PATH, 0x01};
  EFI_DEVICE_PATH_PROTOCOL Header = HeaderFor<BBS_BBS_DEVICE_PATH>();
  UINT16 DeviceType{};
  UINT16 StatusFlag{};
};
static_assert(sizeof(BBS_BBS_DEVICE_PATH) == 8);
