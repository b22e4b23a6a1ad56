// The display text of a device path, with a formatter for each kind of node.

#include <Guid/Terminal.h>
#include <Library/ByteReader.h>
#include <Library/DebugLib.h>
#include <Library/DevicePathLib.h>
#include <Library/GenericBdsLib/DisplayText.h>
#include <Library/UefiLib.h>
#include <Protocol/DevicePathToText.h>

namespace {

constexpr UINTN MAX_TEXT_LENGTH = 478;

// Has room for one character too many, which is how an overlong text shows.
template <typename Character>
using TEXT_ARRAY = std::array<Character, MAX_TEXT_LENGTH + 2>;

struct DISPLAY_TEXT_BUFFER {
  TEXT_ARRAY<CHAR16> Str{};
  UINTN Length = 0;
};

void AppendFragment(DISPLAY_TEXT_BUFFER& Text, const CHAR8* Format, PrintArguments Arguments) {
  const std::span Free = std::span{Text.Str}.subspan(Text.Length);
  const UINTN Added = UnicodeVFormatAsciiFmt(Free.data(), Free.size_bytes(), Format, Arguments);
  if (Text.Length + Added <= MAX_TEXT_LENGTH) {
    Text.Length += Added;
  }
  Text.Str[Text.Length] = 0;
}

// A fragment that does not fit is dropped whole, and a shorter one may still follow it.
template <typename... Arguments>
void DisplayTextAppend(DISPLAY_TEXT_BUFFER& Text, const CHAR8* Format, Arguments... Values) {
  AppendFragment(Text, Format, PackArguments(Values...));
}

void AppendHexBytes(DISPLAY_TEXT_BUFFER& Text, Bytes Data) {
  for (const UINT8 Byte : Data) {
    DisplayTextAppend(Text, "%02x", Byte);
  }
}

// A name in a node need be neither aligned nor terminated. Its copy is both.
template <typename Character>
TEXT_ARRAY<Character> NameFrom(Bytes Field) {
  TEXT_ARRAY<Character> Name{};
  CopyMem(Name.data(), Field.data(), std::min(Field.size() / sizeof(Character), Name.size() - 1) * sizeof(Character));
  return Name;
}

// The word for a value, where the last one stands for every value beyond the list.
const CHAR8* WordFor(UINTN Value, std::initializer_list<const CHAR8*> Words) {
  return std::data(Words)[std::min(Value, Words.size() - 1)];
}

void FormatUnknown(DISPLAY_TEXT_BUFFER& Text) {
  DisplayTextAppend(Text, "?");
}

// Hardware nodes

void Format(DISPLAY_TEXT_BUFFER& Text, const PCI_DEVICE_PATH& Node) {
  DisplayTextAppend(Text, "Pci(%x|%x)", Node.Device, Node.Function);
}

void Format(DISPLAY_TEXT_BUFFER& Text, const PCCARD_DEVICE_PATH& Node) {
  DisplayTextAppend(Text, "Pcmcia(Function%x)", Node.FunctionNumber);
}

void Format(DISPLAY_TEXT_BUFFER& Text, const MEMMAP_DEVICE_PATH& Node) {
  DisplayTextAppend(Text, "MemMap(%d:%lx-%lx)", Node.MemoryType, Node.StartingAddress, Node.EndingAddress);
}

void Format(DISPLAY_TEXT_BUFFER& Text, const CONTROLLER_DEVICE_PATH& Node) {
  DisplayTextAppend(Text, "Ctrl(%d)", Node.ControllerNumber);
}

// ACPI nodes

void Format(DISPLAY_TEXT_BUFFER& Text, const ACPI_HID_DEVICE_PATH& Node) {
  if (IsPnpId(Node.HID)) {
    DisplayTextAppend(Text, "Acpi(PNP%04x,%x)", PnpNumber(Node.HID), Node.UID);
  } else {
    DisplayTextAppend(Text, "Acpi(%08x,%x)", Node.HID, Node.UID);
  }
}

// The characters up to the next terminator or, without one, up to the end.
Bytes TakeAcpiString(ByteReader& Strings) {
  const Bytes Rest = Strings.Rest();
  const Bytes Characters{Rest.begin(), std::ranges::find(Rest, 0)};
  Strings.Skip(std::min(Characters.size() + 1, Rest.size()));
  return Characters;
}

void AppendAcpiString(DISPLAY_TEXT_BUFFER& Text, Bytes String, CHAR8 Separator) {
  DisplayTextAppend(Text, "%a%c", String.empty() ? "\"\"" : NameFrom<CHAR8>(String).data(), Separator);
}

void Format(DISPLAY_TEXT_BUFFER& Text, const ACPI_EXTENDED_HID_DEVICE_PATH& Node) {
  ByteReader Strings{NodeTail(Node)};
  const Bytes HidString = TakeAcpiString(Strings);
  const Bytes UidString = TakeAcpiString(Strings);
  const Bytes CidString = TakeAcpiString(Strings);
  const bool IsBrief = HidString.empty() && CidString.empty() && Node.UID == 0;

  DisplayTextAppend(Text, IsBrief ? "AcpiExp(" : "AcpiEx(");
  for (const UINT32 Id : {Node.HID, Node.CID}) {
    DisplayTextAppend(Text, IsPnpId(Id) ? "PNP%04x," : "%08x,", IsPnpId(Id) ? PnpNumber(Id) : Id);
  }
  if (!IsBrief) {
    DisplayTextAppend(Text, "%x,", Node.UID);
    AppendAcpiString(Text, HidString, ',');
    AppendAcpiString(Text, CidString, ',');
  }
  AppendAcpiString(Text, UidString, ')');
}

void Format(DISPLAY_TEXT_BUFFER& Text, const ACPI_ADR_DEVICE_PATH& Node) {
  DisplayTextAppend(Text, "AcpiAdr(%x", Node.ADR);
  for (ByteReader Further{NodeTail(Node)}; Further.Remaining() >= sizeof(UINT32);) {
    DisplayTextAppend(Text, ",%x", Further.Read<UINT32>());
  }
  DisplayTextAppend(Text, ")");
}

// Messaging nodes

void Format(DISPLAY_TEXT_BUFFER& Text, const ATAPI_DEVICE_PATH& Node) {
  DisplayTextAppend(Text, "Ata(%a,%a)", WordFor(Node.PrimarySecondary, {"Primary", "Secondary"}),
                    WordFor(Node.SlaveMaster, {"Master", "Slave"}));
}

void Format(DISPLAY_TEXT_BUFFER& Text, const SCSI_DEVICE_PATH& Node) {
  DisplayTextAppend(Text, "Scsi(Pun%x,Lun%x)", Node.Pun, Node.Lun);
}

void Format(DISPLAY_TEXT_BUFFER& Text, const FIBRECHANNEL_DEVICE_PATH& Node) {
  DisplayTextAppend(Text, "Fibre(Wwn%lx,Lun%x)", Node.WWN, Node.Lun);
}

void Format(DISPLAY_TEXT_BUFFER& Text, const F1394_DEVICE_PATH& Node) {
  DisplayTextAppend(Text, "1394(%lx)", Node.Guid);
}

void Format(DISPLAY_TEXT_BUFFER& Text, const USB_DEVICE_PATH& Node) {
  DisplayTextAppend(Text, "Usb(%x,%x)", Node.ParentPortNumber, Node.InterfaceNumber);
}

void Format(DISPLAY_TEXT_BUFFER& Text, const USB_WWID_DEVICE_PATH& Node) {
  DisplayTextAppend(Text, "UsbWwid(%x,%x,%x,\"WWID\")", Node.VendorId, Node.ProductId, Node.InterfaceNumber);
}

void Format(DISPLAY_TEXT_BUFFER& Text, const DEVICE_LOGICAL_UNIT_DEVICE_PATH& Node) {
  DisplayTextAppend(Text, "Unit(%x)", Node.Lun);
}

void Format(DISPLAY_TEXT_BUFFER& Text, const USB_CLASS_DEVICE_PATH& Node) {
  DisplayTextAppend(Text, "Usb Class(%x,%x,%x,%x,%x)", Node.VendorId, Node.ProductId, Node.DeviceClass,
                    Node.DeviceSubClass, Node.DeviceProtocol);
}

void Format(DISPLAY_TEXT_BUFFER& Text, const SATA_DEVICE_PATH& Node) {
  constexpr UINT16 DIRECTLY_CONNECTED = 0x8000;
  if ((Node.PortMultiplierPortNumber & DIRECTLY_CONNECTED) != 0) {
    DisplayTextAppend(Text, "Sata(%x,%x)", Node.HBAPortNumber, Node.Lun);
  } else {
    DisplayTextAppend(Text, "Sata(%x,%x,%x)", Node.HBAPortNumber, Node.PortMultiplierPortNumber, Node.Lun);
  }
}

void Format(DISPLAY_TEXT_BUFFER& Text, const I2O_DEVICE_PATH& Node) {
  DisplayTextAppend(Text, "I2O(%x)", Node.Tid);
}

void Format(DISPLAY_TEXT_BUFFER& Text, const MAC_ADDR_DEVICE_PATH& Node) {
  DisplayTextAppend(Text, "Mac(");
  AppendHexBytes(Text, MacAddressOf(Node));
  DisplayTextAppend(Text, ")");
}

void Format(DISPLAY_TEXT_BUFFER& Text, const IPV4_DEVICE_PATH& Node) {
  const UINT8* Address = Node.RemoteIpAddress;
  DisplayTextAppend(Text, "IPv4(%d.%d.%d.%d:%d)", Address[0], Address[1], Address[2], Address[3], Node.RemotePort);
}

void Format(DISPLAY_TEXT_BUFFER& Text, const IPV6_DEVICE_PATH& Node) {
  ByteReader Address{Node.RemoteIpAddress};
  std::array<UINT64, 8> Groups{};
  std::ranges::generate(Groups, [&] { return Address.Read<BigEndian<UINT16>>(); });
  AppendFragment(Text, "IPv6(%04x:%04x:%04x:%04x:%04x:%04x:%04x:%04x)", Groups);
}

void Format(DISPLAY_TEXT_BUFFER& Text, const INFINIBAND_DEVICE_PATH& Node) {
  DisplayTextAppend(Text, "Infiniband(%x,%g,%lx,%lx,%lx)", Node.ResourceFlags, &Node.PortGid, Node.ServiceId,
                    Node.TargetPortId, Node.DeviceId);
}

void Format(DISPLAY_TEXT_BUFFER& Text, const UART_DEVICE_PATH& Node) {
  const CHAR8* Parity = WordFor(Node.Parity, {"D", "N", "E", "O", "M", "S", "x"});
  if (Node.BaudRate == 0) {
    DisplayTextAppend(Text, "Uart(DEFAULT,%a,", Parity);
  } else {
    DisplayTextAppend(Text, "Uart(%ld,%a,", Node.BaudRate, Parity);
  }
  DisplayTextAppend(Text, Node.DataBits == 0 ? "D," : "%d,", Node.DataBits);
  DisplayTextAppend(Text, "%a)", WordFor(Node.StopBits, {"D", "1", "1.5", "2", "x"}));
}

void Format(DISPLAY_TEXT_BUFFER& Text, const ISCSI_DEVICE_PATH& Node) {
  constexpr UINT16 HEADER_DIGEST = 1 << 1;
  constexpr UINT16 DATA_DIGEST = 1 << 3;
  constexpr UINT16 NO_AUTHENTICATION = 1 << 11;
  constexpr UINT16 ONE_WAY_CHAP = 1 << 12;
  const auto Has = [&](UINT16 Option) { return (Node.LoginOption & Option) != 0; };
  const CHAR8* Chap = Has(ONE_WAY_CHAP) ? "CHAP_UNI" : "CHAP_BI";

  DisplayTextAppend(Text, "iSCSI(%a,%x,%lx,", NameFrom<CHAR8>(NodeTail(Node)).data(), Node.TargetPortalGroupTag,
                    Node.Lun);
  DisplayTextAppend(Text, "%a,", Has(HEADER_DIGEST) ? "CRC32C" : "None");
  DisplayTextAppend(Text, "%a,", Has(DATA_DIGEST) ? "CRC32C" : "None");
  DisplayTextAppend(Text, "%a,", Has(NO_AUTHENTICATION) ? "None" : Chap);
  DisplayTextAppend(Text, "%a)", WordFor(Node.NetworkProtocol, {"TCP", "reserved"}));
}

void Format(DISPLAY_TEXT_BUFFER& Text, const VLAN_DEVICE_PATH& Node) {
  DisplayTextAppend(Text, "Vlan(%d)", Node.VlanId);
}

// Media and legacy nodes

void Format(DISPLAY_TEXT_BUFFER& Text, const HARDDRIVE_DEVICE_PATH& Node) {
  if (Node.SignatureType == SIGNATURE_TYPE_MBR) {
    DisplayTextAppend(Text, "HD(Part%d,Sig%08x)", Node.PartitionNumber, Node.Signature.Data1);
  } else if (Node.SignatureType == SIGNATURE_TYPE_GUID) {
    DisplayTextAppend(Text, "HD(Part%d,Sig%g)", Node.PartitionNumber, &Node.Signature);
  } else {
    DisplayTextAppend(Text, "HD(Part%d,MBRType=%02x,SigType=%02x)", Node.PartitionNumber, Node.MBRType,
                      Node.SignatureType);
  }
}

void Format(DISPLAY_TEXT_BUFFER& Text, const CDROM_DEVICE_PATH& Node) {
  DisplayTextAppend(Text, "CDROM(Entry%x)", Node.BootEntry);
}

void Format(DISPLAY_TEXT_BUFFER& Text, const FILEPATH_DEVICE_PATH& Node) {
  DisplayTextAppend(Text, "%s", NameFrom<CHAR16>(NodeTail(Node)).data());
}

void Format(DISPLAY_TEXT_BUFFER& Text, const MEDIA_PROTOCOL_DEVICE_PATH& Node) {
  DisplayTextAppend(Text, "Media(%g)", &Node.Protocol);
}

void Format(DISPLAY_TEXT_BUFFER& Text, const MEDIA_FW_VOL_FILEPATH_DEVICE_PATH& Node) {
  DisplayTextAppend(Text, "%g", &Node.FvFileName);
}

void Format(DISPLAY_TEXT_BUFFER& Text, const MEDIA_FW_VOL_DEVICE_PATH& Node) {
  DisplayTextAppend(Text, "Fv(%g)", &Node.FvName);
}

void Format(DISPLAY_TEXT_BUFFER& Text, const MEDIA_RELATIVE_OFFSET_RANGE_DEVICE_PATH& Node) {
  DisplayTextAppend(Text, "Offset(%lx,%lx)", Node.StartingOffset, Node.EndingOffset);
}

void Format(DISPLAY_TEXT_BUFFER& Text, const BBS_BBS_DEVICE_PATH& Node) {
  const CHAR8* Type = WordFor(Node.DeviceType, {"?", "Floppy", "Harddrive", "CDROM", "PCMCIA", "Usb", "Net", "?"});
  DisplayTextAppend(Text, "Legacy-%a", Node.DeviceType == BBS_TYPE_BEV ? "BEV" : Type);
}

// Vendor nodes

void FormatVendor(DISPLAY_TEXT_BUFFER& Text, const CHAR8* Kind, const EFI_GUID& Vendor, Bytes Data) {
  DisplayTextAppend(Text, "Ven%a(%g", Kind, &Vendor);
  if (!Data.empty()) {
    DisplayTextAppend(Text, ",");
    AppendHexBytes(Text, Data);
  }
  DisplayTextAppend(Text, ")");
}

void Format(DISPLAY_TEXT_BUFFER& Text, const HARDWARE_VENDOR_DEVICE_PATH& Node) {
  FormatVendor(Text, "Hw", Node.Guid, NodeTail(Node));
}

void Format(DISPLAY_TEXT_BUFFER& Text, const MEDIA_VENDOR_DEVICE_PATH& Node) {
  FormatVendor(Text, "Media", Node.Guid, NodeTail(Node));
}

void Format(DISPLAY_TEXT_BUFFER& Text, const UART_FLOW_CONTROL_DEVICE_PATH& Node) {
  constexpr UINT32 BOTH = UART_FLOW_CONTROL_HARDWARE | UART_FLOW_CONTROL_XON_XOFF;
  if (const UINT32 Map = Node.FlowControlMap & BOTH; Map != BOTH) {
    DisplayTextAppend(Text, "UartFlowCtrl(%a)", WordFor(Map, {"None", "Hardware", "XonXoff"}));
  }
}

void Format(DISPLAY_TEXT_BUFFER& Text, const SAS_DEVICE_PATH& Node) {
  enum : UINT16 { NO_TOPOLOGY, WITHOUT_BAY, WITH_BAY, DETAIL = 0x0F, SATA = 0x10, EXTERNAL = 0x20, EXPANDED = 0x40 };
  const UINT16 Topology = Node.DeviceTopology;
  const UINT16 Detail = Topology & DETAIL;

  DisplayTextAppend(Text, "SAS(%lx,%lx,%x,", Node.SasAddress, Node.Lun, Node.RelativeTargetPort);
  if (Detail == WITHOUT_BAY || Detail == WITH_BAY) {
    DisplayTextAppend(Text, "%a,%a,%a,", WordFor(Topology & SATA, {"SAS", "SATA"}),
                      WordFor(Topology & EXTERNAL, {"Internal", "External"}),
                      WordFor(Topology & EXPANDED, {"Direct", "Expanded"}));
    DisplayTextAppend(Text, "%x,", Detail == WITH_BAY ? Topology >> 8 : 0);
  } else {
    DisplayTextAppend(Text, Detail == NO_TOPOLOGY ? "NoTopology,0,0,0," : "0,0,0,0,");
  }
  DisplayTextAppend(Text, "%x)", Node.Reserved);
}

// UsedSize is where the last field ends that the text shows. A shorter node is unknown.
template <typename Layout, UINTN UsedSize = sizeof(Layout)>
void FormatAs(DISPLAY_TEXT_BUFFER& Text, const EFI_DEVICE_PATH_PROTOCOL& Node);

void Format(DISPLAY_TEXT_BUFFER& Text, const MESSAGING_VENDOR_DEVICE_PATH& Node) {
  static constexpr std::pair<EFI_GUID, const CHAR8*> FIXED_TEXTS[] = {
      {EFI_PC_ANSI_GUID, "VenPcAnsi()"},
      {EFI_VT_100_GUID, "VenVt100()"},
      {EFI_VT_100_PLUS_GUID, "VenVt100Plus()"},
      {EFI_VT_UTF8_GUID, "VenUft8()"},
      {DEBUGPORT_DEVICE_PATH::Vendor, "DebugPort()"},
  };
  for (const auto& [Vendor, FixedText] : FIXED_TEXTS) {
    if (Node.Guid == Vendor) {
      DisplayTextAppend(Text, FixedText);
      return;
    }
  }
  if (Node.Guid == UART_FLOW_CONTROL_DEVICE_PATH::Vendor) {
    FormatAs<UART_FLOW_CONTROL_DEVICE_PATH>(Text, Node.Header);
  } else if (Node.Guid == SAS_DEVICE_PATH::Vendor) {
    FormatAs<SAS_DEVICE_PATH>(Text, Node.Header);
  } else {
    FormatVendor(Text, "Msg", Node.Guid, NodeTail(Node));
  }
}

template <typename Layout, UINTN UsedSize>
void FormatAs(DISPLAY_TEXT_BUFFER& Text, const EFI_DEVICE_PATH_PROTOCOL& Node) {
  if (Node.Length < UsedSize) {
    FormatUnknown(Text);
  } else {
    Format(Text, reinterpret_cast<const Layout&>(Node));
  }
}

struct DEVICE_PATH_TEXT_ENTRY {
  DEVICE_PATH_KIND Kind;
  void (*Formatter)(DISPLAY_TEXT_BUFFER& Text, const EFI_DEVICE_PATH_PROTOCOL& Node);
};

template <typename Layout, UINTN UsedSize = sizeof(Layout)>
constexpr DEVICE_PATH_TEXT_ENTRY ENTRY{Layout::Kind, FormatAs<Layout, UsedSize>};

constexpr DEVICE_PATH_TEXT_ENTRY gDevicePathTextTable[] = {
    ENTRY<PCI_DEVICE_PATH>,
    ENTRY<PCCARD_DEVICE_PATH>,
    ENTRY<MEMMAP_DEVICE_PATH>,
    ENTRY<HARDWARE_VENDOR_DEVICE_PATH>,
    ENTRY<CONTROLLER_DEVICE_PATH>,
    ENTRY<ACPI_HID_DEVICE_PATH>,
    ENTRY<ACPI_EXTENDED_HID_DEVICE_PATH>,
    ENTRY<ACPI_ADR_DEVICE_PATH>,
    ENTRY<ATAPI_DEVICE_PATH, offsetof(ATAPI_DEVICE_PATH, Lun)>,
    ENTRY<SCSI_DEVICE_PATH>,
    ENTRY<FIBRECHANNEL_DEVICE_PATH>,
    ENTRY<F1394_DEVICE_PATH>,
    ENTRY<USB_DEVICE_PATH>,
    ENTRY<USB_WWID_DEVICE_PATH>,
    ENTRY<DEVICE_LOGICAL_UNIT_DEVICE_PATH>,
    ENTRY<USB_CLASS_DEVICE_PATH>,
    ENTRY<SATA_DEVICE_PATH>,
    ENTRY<I2O_DEVICE_PATH>,
    ENTRY<MAC_ADDR_DEVICE_PATH>,
    ENTRY<IPV4_DEVICE_PATH, offsetof(IPV4_DEVICE_PATH, Protocol)>,
    ENTRY<IPV6_DEVICE_PATH, offsetof(IPV6_DEVICE_PATH, LocalPort)>,
    ENTRY<INFINIBAND_DEVICE_PATH>,
    ENTRY<UART_DEVICE_PATH>,
    ENTRY<MESSAGING_VENDOR_DEVICE_PATH>,
    ENTRY<ISCSI_DEVICE_PATH>,
    ENTRY<VLAN_DEVICE_PATH>,
    ENTRY<HARDDRIVE_DEVICE_PATH>,
    ENTRY<CDROM_DEVICE_PATH, offsetof(CDROM_DEVICE_PATH, PartitionStart)>,
    ENTRY<MEDIA_VENDOR_DEVICE_PATH>,
    ENTRY<FILEPATH_DEVICE_PATH>,
    ENTRY<MEDIA_PROTOCOL_DEVICE_PATH>,
    ENTRY<MEDIA_FW_VOL_DEVICE_PATH>,
    ENTRY<MEDIA_FW_VOL_FILEPATH_DEVICE_PATH>,
    ENTRY<MEDIA_RELATIVE_OFFSET_RANGE_DEVICE_PATH>,
    ENTRY<BBS_BBS_DEVICE_PATH, offsetof(BBS_BBS_DEVICE_PATH, StatusFlag)>,
};

void AppendNode(DISPLAY_TEXT_BUFFER& Text, const EFI_DEVICE_PATH_PROTOCOL& Node) {
  if (Node.Kind() == DEVICE_PATH_END_INSTANCE_NODE.Kind()) {
    DisplayTextAppend(Text, ",");
    return;
  }
  if (Text.Length != 0) {
    DisplayTextAppend(Text, "/");
  }
  const auto* Entry = std::ranges::find(gDevicePathTextTable, Node.Kind(), &DEVICE_PATH_TEXT_ENTRY::Kind);
  if (Entry == std::end(gDevicePathTextTable)) {
    FormatUnknown(Text);
  } else {
    Entry->Formatter(Text, Node);
  }
}

}  // namespace

PoolString DevicePathToDisplayText(const EFI_DEVICE_PATH_PROTOCOL* DevicePath) {
  DISPLAY_TEXT_BUFFER Text;
  if (DevicePath != nullptr) {
    if (const auto* Platform = LocateProtocol<EFI_DEVICE_PATH_TO_TEXT_PROTOCOL>()) {
      PoolString ToText{Platform->ConvertDevicePathToText(DevicePath, /*DisplayOnly=*/false, /*AllowShortcuts=*/true)};
      ASSERT(ToText != nullptr);
      return ToText;
    }
    for (const EFI_DEVICE_PATH_PROTOCOL* Node : NodesOf(DevicePath)) {
      AppendNode(Text, *Node);
    }
  }
  PoolString Copy = StrDuplicate(Text.Str.data());
  ASSERT(Copy != nullptr, "Str.Str != nullptr");
  return Copy;
}
