// Device paths in UEFI's text form. It is always the full form, which also serves for display.
//
// A node of a kind without a form here, or one too short for its kind, gets UEFI's generic form with its bytes in hex.
#include <Guid/Terminal.h>
#include <Library/ByteReader.h>
#include <Library/DevicePathLib.h>
#include <Library/ProtocolLib.h>
#include <Protocol/DevicePathToText.h>

#include "Services/Services.h"

namespace Services {
namespace {

// A growing text. When memory runs out at any point, there is no result.
class Text {
 public:
  explicit Text(bool AllowShortcuts) : AllowShortcuts{AllowShortcuts} {}

  template <typename... Arguments>
  void Add(const CHAR16* Format, Arguments... Values) {
    AddFormatted(Format, PackArguments(Values...));
  }

  // Not a template, so that the formatting is there once for all the kinds of argument lists.
  void AddFormatted(const CHAR16* Format, PrintArguments Arguments) { Append(PoolVFormat(Format, Arguments)); }

  void Append(const PoolString& Piece) {
    Failed = Failed || !Piece || !Characters.AppendAll({Piece.get(), StrLen(Piece.get())});
  }

  void AddHex(Bytes Data) {
    for (const UINT8 Byte : Data) {
      Add(u"%02x", Byte);
    }
  }

  // Ends a node whose last argument is data that may be missing.
  void CloseWith(Bytes Data) {
    Add(Data.empty() ? u"" : u",");
    AddHex(Data);
    Add(u")");
  }

  // The name of a value, or its number when it has none.
  void AddName(UINTN Value, std::initializer_list<const CHAR8*> Names) {
    if (Value < Names.size()) {
      Add(u"%a", Names.begin()[Value]);
    } else {
      Add(u"0x%x", Value);
    }
  }

  CHAR16* Release() { return !Failed && Characters.Append(u'\0') ? Characters.Release() : nullptr; }

  const bool AllowShortcuts;

 private:
  PoolVector<CHAR16> Characters;
  bool Failed = false;
};

void Write(Text& Out, const PCI_DEVICE_PATH& Node) {
  Out.Add(u"Pci(0x%x,0x%x)", Node.Device, Node.Function);
}

void Write(Text& Out, const MEMMAP_DEVICE_PATH& Node) {
  Out.Add(u"MemoryMapped(0x%x,0x%lx,0x%lx)", Node.MemoryType, Node.StartingAddress, Node.EndingAddress);
}

void Write(Text& Out, const HARDWARE_VENDOR_DEVICE_PATH& Node) {
  Out.Add(u"VenHw(%g", &Node.Guid);
  Out.CloseWith(NodeTail(Node));
}

void Write(Text& Out, const CONTROLLER_DEVICE_PATH& Node) {
  Out.Add(u"Ctrl(0x%x)", Node.ControllerNumber);
}

void Write(Text& Out, const ACPI_HID_DEVICE_PATH& Node) {
  static constexpr std::pair<UINT32, const CHAR8*> NAMED[] = {
      {PNP_PCI_ROOT, "PciRoot"}, {PNP_FLOPPY, "Floppy"}, {PnpId(0x0301), "Keyboard"}, {PNP_SERIAL_PORT, "Serial"}};
  for (const auto& [Hid, Name] : NAMED) {
    if (Node.HID == Hid) {
      Out.Add(u"%a(0x%x)", Name, Node.UID);
      return;
    }
  }
  if (IsPnpId(Node.HID)) {
    Out.Add(u"Acpi(PNP%04x,0x%x)", PnpNumber(Node.HID), Node.UID);
  } else {
    Out.Add(u"Acpi(0x%08x,0x%x)", Node.HID, Node.UID);
  }
}

void Write(Text& Out, const ACPI_ADR_DEVICE_PATH& Node) {
  Out.Add(u"AcpiAdr(0x%x", Node.ADR);
  for (ByteReader Further{NodeTail(Node)}; Further.Remaining() >= sizeof(UINT32);) {
    Out.Add(u",0x%x", Further.Read<UINT32>());
  }
  Out.Add(u")");
}

void Write(Text& Out, const ATAPI_DEVICE_PATH& Node) {
  Out.Add(u"Ata(%a,%a,0x%x)", Node.PrimarySecondary != 0 ? "Secondary" : "Primary",
          Node.SlaveMaster != 0 ? "Slave" : "Master", Node.Lun);
}

void Write(Text& Out, const SCSI_DEVICE_PATH& Node) {
  Out.Add(u"Scsi(0x%x,0x%x)", Node.Pun, Node.Lun);
}

void Write(Text& Out, const SATA_DEVICE_PATH& Node) {
  Out.Add(u"Sata(0x%x,0x%x,0x%x)", Node.HBAPortNumber, Node.PortMultiplierPortNumber, Node.Lun);
}

void Write(Text& Out, const USB_DEVICE_PATH& Node) {
  Out.Add(u"USB(0x%x,0x%x)", Node.ParentPortNumber, Node.InterfaceNumber);
}

void Write(Text& Out, const USB_CLASS_DEVICE_PATH& Node) {
  Out.Add(u"UsbClass(0x%x,0x%x,0x%x,0x%x,0x%x)", Node.VendorId, Node.ProductId, Node.DeviceClass, Node.DeviceSubClass,
          Node.DeviceProtocol);
}

void Write(Text& Out, const MAC_ADDR_DEVICE_PATH& Node) {
  Out.Add(u"MAC(");
  Out.AddHex(MacAddressOf(Node));
  Out.Add(u",0x%x)", Node.IfType);
}

void Write(Text& Out, const UART_DEVICE_PATH& Node) {
  Out.Add(Node.BaudRate != 0 ? u"Uart(%ld," : u"Uart(DEFAULT,", Node.BaudRate);
  Out.Add(Node.DataBits != 0 ? u"%d," : u"DEFAULT,", Node.DataBits);
  Out.AddName(Node.Parity, {"D", "N", "E", "O", "M", "S"});
  Out.Add(u",");
  Out.AddName(Node.StopBits, {"D", "1", "1.5", "2"});
  Out.Add(u")");
}

void Write(Text& Out, const MESSAGING_VENDOR_DEVICE_PATH& Node) {
  const UINTN Terminal = std::ranges::find(TerminalTypeGuid, Node.Guid) - TerminalTypeGuid.begin();
  const auto* FlowControl = NodeAs<UART_FLOW_CONTROL_DEVICE_PATH>(&Node.Header);
  if (Out.AllowShortcuts && Terminal < TerminalTypeGuid.size()) {
    Out.AddName(Terminal, {"VenPcAnsi()", "VenVt100()", "VenVt100Plus()", "VenUtf8()"});
  } else if (Out.AllowShortcuts && FlowControl != nullptr) {
    Out.Add(u"UartFlowCtrl(");
    Out.AddName(FlowControl->FlowControlMap, {"None", "Hardware", "XonXoff"});
    Out.Add(u")");
  } else {
    Out.Add(u"VenMsg(%g", &Node.Guid);
    Out.CloseWith(NodeTail(Node));
  }
}

void Write(Text& Out, const HARDDRIVE_DEVICE_PATH& Node) {
  if (Node.SignatureType == SIGNATURE_TYPE_MBR) {
    Out.Add(u"HD(%d,MBR,0x%08x", Node.PartitionNumber, Node.Signature.Data1);
  } else if (Node.SignatureType == SIGNATURE_TYPE_GUID) {
    Out.Add(u"HD(%d,GPT,%g", Node.PartitionNumber, &Node.Signature);
  } else {
    Out.Add(u"HD(%d,%d,0", Node.PartitionNumber, Node.SignatureType);
  }
  Out.Add(u",0x%lx,0x%lx)", Node.PartitionStart, Node.PartitionSize);
}

void Write(Text& Out, const CDROM_DEVICE_PATH& Node) {
  Out.Add(u"CDROM(0x%x,0x%lx,0x%lx)", Node.BootEntry, Node.PartitionStart, Node.PartitionSize);
}

void Write(Text& Out, const MEDIA_VENDOR_DEVICE_PATH& Node) {
  Out.Add(u"VenMedia(%g", &Node.Guid);
  Out.CloseWith(NodeTail(Node));
}

void Write(Text& Out, const FILEPATH_DEVICE_PATH& Node) {
  Out.Append(FilePathNodeName(Node));
}

void Write(Text& Out, const MEDIA_FW_VOL_FILEPATH_DEVICE_PATH& Node) {
  Out.Add(u"FvFile(%g)", &Node.FvFileName);
}

void Write(Text& Out, const MEDIA_FW_VOL_DEVICE_PATH& Node) {
  Out.Add(u"Fv(%g)", &Node.FvName);
}

template <typename... Layouts>
bool WriteAsOneOf(Text& Out, const EFI_DEVICE_PATH_PROTOCOL* Node) {
  return ((NodeAs<Layouts>(Node) != nullptr && (Write(Out, *NodeAs<Layouts>(Node)), true)) || ...);
}

void WriteNode(Text& Out, const EFI_DEVICE_PATH_PROTOCOL* Node) {
  if (!WriteAsOneOf<PCI_DEVICE_PATH, MEMMAP_DEVICE_PATH, HARDWARE_VENDOR_DEVICE_PATH, CONTROLLER_DEVICE_PATH,
                    ACPI_HID_DEVICE_PATH, ACPI_ADR_DEVICE_PATH, ATAPI_DEVICE_PATH, SCSI_DEVICE_PATH, SATA_DEVICE_PATH,
                    USB_DEVICE_PATH, USB_CLASS_DEVICE_PATH, MAC_ADDR_DEVICE_PATH, UART_DEVICE_PATH,
                    MESSAGING_VENDOR_DEVICE_PATH, HARDDRIVE_DEVICE_PATH, CDROM_DEVICE_PATH, MEDIA_VENDOR_DEVICE_PATH,
                    FILEPATH_DEVICE_PATH, MEDIA_FW_VOL_FILEPATH_DEVICE_PATH, MEDIA_FW_VOL_DEVICE_PATH>(Out, Node)) {
    Out.Add(u"Path(%d,%d", Node->Type, Node->SubType);
    Out.CloseWith(BytesAt(Node, Node->Length).subspan(sizeof(*Node)));
  }
}

CHAR16* NodeToText(const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN /*DisplayOnly*/, BOOLEAN AllowShortcuts) {
  if (Node == nullptr || Node->Length < sizeof(*Node)) {
    return nullptr;
  }
  Text Out{AllowShortcuts != 0};
  WriteNode(Out, Node);
  return Out.Release();
}

CHAR16* PathToText(const EFI_DEVICE_PATH_PROTOCOL* Path, BOOLEAN /*DisplayOnly*/, BOOLEAN AllowShortcuts) {
  if (Path == nullptr || !DevicePathIsValid(Path)) {
    return nullptr;
  }
  Text Out{AllowShortcuts != 0};
  const CHAR16* Separator = u"";
  for (const auto* Node : NodesOf(Path)) {
    if (DevicePathIsEndType(Node)) {
      Separator = u",";
    } else {
      Out.Add(std::exchange(Separator, u"/"));
      WriteNode(Out, Node);
    }
  }
  return Out.Release();
}

constexpr EFI_DEVICE_PATH_TO_TEXT_PROTOCOL TO_TEXT_PROTOCOL{NodeToText, PathToText};

}  // namespace

EFI_STATUS InstallDevicePathToText() {
  return InstallOnNewHandle(&TO_TEXT_PROTOCOL);
}

}  // namespace Services
