// The display text of device paths.

#include <Guid/Terminal.h>
#include <Library/GenericBdsLib/DisplayText.h>
#include <Protocol/DevicePathToText.h>

#include "Support/BootTest.h"

namespace {

constexpr EFI_GUID ID = "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9"_guid;
const std::string ID_TEXT = "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9";
// Needs more than 32 bits. A field printed in full shows 10000000A, and one cut to its low 32 bits
// shows just A.
constexpr UINT64 WIDE = 0x1'0000'000A;

// The characters are copied before the returned buffer is released at the end of the statement.
// Each one is then narrowed to a byte, which suits the ASCII texts expected here.
std::string TextOf(const EFI_DEVICE_PATH_PROTOCOL* Path) {
  const std::u16string Text = DevicePathToDisplayText(Path).get();
  return {Text.begin(), Text.end()};
}

using PlatformText = PlatformTest;

// With the protocol of the platform installed its wording is used, which differs from the
// library's own: Pci(0x1,0x1) here, Pci(1|1) there.
TEST_F(PlatformText, IsPreferred) {
  EXPECT_EQ(TextOf(PciPath(1, 1)), "PciRoot(0x0)/Pci(0x1,0x1)");
  EXPECT_EQ(TextOf(nullptr), "");
}

class OwnText : public PlatformTest {
 protected:
  // Without the protocol the library has to format the nodes itself, which is what the tests of
  // this fixture examine.
  OwnText() { RemoveProtocol<EFI_DEVICE_PATH_TO_TEXT_PROTOCOL>(); }

  static void ExpectTexts(const std::vector<std::pair<TestPath, std::string>>& Cases) {
    for (const auto& [Path, Text] : Cases) {
      EXPECT_EQ(TextOf(Path), Text);
    }
  }
};

TEST_F(OwnText, HardwareAndAcpiNodes) {
  // The structure ends with the fixed fields. Up to three zero-terminated strings may follow: for
  // the HID, the UID and the CID, in this order.
  const ACPI_EXTENDED_HID_DEVICE_PATH Extended{.HID = PNP_PCI_ROOT, .CID = 0xAB};
  // Most numbers are hexadecimal without padding, but the controller number is decimal. An ID with
  // the PNP vendor code is shown as PNP and four digits, others as eight digits. The short AcpiExp
  // form serves when the UID is zero and the HID and CID strings are empty. Strings may be absent
  // or lack their terminator: H, 0, 0, C gives H, an empty UID string and C, with C printed before
  // the UID string. In the last case the lone byte 12 is too short for another ADR and is ignored.
  ExpectTexts({
      {PciNode(0x1F, 2), "Pci(1F|2)"},
      {PCCARD_DEVICE_PATH{.FunctionNumber = 10}, "Pcmcia(FunctionA)"},
      {MEMMAP_DEVICE_PATH{.MemoryType = 11, .StartingAddress = 16, .EndingAddress = WIDE}, "MemMap(11:10-10000000A)"},
      {CONTROLLER_DEVICE_PATH{.ControllerNumber = 12}, "Ctrl(12)"},
      {AcpiNode(PNP_PCI_ROOT, 10), "Acpi(PNP0A03,A)"},
      {AcpiNode(0xAB, 1), "Acpi(000000AB,1)"},
      {Extended, R"(AcpiExp(PNP0A03,000000AB,""))"},
      {WithTail(Extended, BytesOf("\0U\0")), "AcpiExp(PNP0A03,000000AB,U)"},
      {WithTail(Extended, ByteVector{'H', 0, 0, 'C'}), R"(AcpiEx(PNP0A03,000000AB,0,H,C,""))"},
      {ACPI_EXTENDED_HID_DEVICE_PATH{.UID = 10}, R"(AcpiEx(00000000,00000000,A,"","",""))"},
      {WithTail(ACPI_ADR_DEVICE_PATH{.ADR = 10}, ByteVector{11, 0, 0, 0, 12}), "AcpiAdr(A,B)"},
  });
}

// Many of these nodes have a field that changes how another is shown. A port multiplier number of
// 0x8000 means a direct connection and is left out. A MAC address of interface type 1 shows 6
// bytes, while type 2 shows all 32, hence 64 digits. For a UART, zero stands for the default, and
// values outside the known range become x.
TEST_F(OwnText, MessagingNodes) {
  // The iSCSI login option is read bit by bit. In 0x1002, bit 1 selects the CRC32C header digest
  // and bit 12 one-way CHAP. In 0x1808, bit 3 selects the CRC32C data digest and bit 11 no
  // authentication, which makes bit 12 irrelevant. A missing target name is shown as a space. The
  // fibre channel case prints the WWN in full but just the low 32 bits of the LUN, and a USB WWID
  // node without a serial number gets the text "WWID".
  ExpectTexts({
      {ATAPI_DEVICE_PATH{.PrimarySecondary = 2}, "Ata(Secondary,Master)"},
      {ATAPI_DEVICE_PATH{.SlaveMaster = 1}, "Ata(Primary,Slave)"},
      {SCSI_DEVICE_PATH{.Pun = 10, .Lun = 11}, "Scsi(PunA,LunB)"},
      {FIBRECHANNEL_DEVICE_PATH{.WWN = WIDE, .Lun = WIDE}, "Fibre(Wwn10000000A,LunA)"},
      {F1394_DEVICE_PATH{.Guid = WIDE}, "1394(10000000A)"},
      {USB_DEVICE_PATH{.ParentPortNumber = 10, .InterfaceNumber = 1}, "Usb(A,1)"},
      {USB_WWID_DEVICE_PATH{.InterfaceNumber = 1, .VendorId = 2, .ProductId = 3}, R"(UsbWwid(2,3,1,"WWID"))"},
      {DEVICE_LOGICAL_UNIT_DEVICE_PATH{.Lun = 10}, "Unit(A)"},
      {USB_CLASS_DEVICE_PATH{HeaderFor<USB_CLASS_DEVICE_PATH>(), 1, 2, 3, 4, 10}, "Usb Class(1,2,3,4,A)"},
      {SATA_DEVICE_PATH{.HBAPortNumber = 1, .PortMultiplierPortNumber = 2, .Lun = 3}, "Sata(1,2,3)"},
      {SATA_DEVICE_PATH{.HBAPortNumber = 1, .PortMultiplierPortNumber = 0x8000, .Lun = 3}, "Sata(1,3)"},
      {I2O_DEVICE_PATH{.Tid = 10}, "I2O(A)"},
      {MAC_ADDR_DEVICE_PATH{.MacAddress = {1, 2, 3, 4, 5, 0xAB, 7}, .IfType = 1}, "Mac(0102030405AB)"},
      {MAC_ADDR_DEVICE_PATH{.IfType = 2}, "Mac(" + std::string(64, '0') + ")"},
      {IPV4_DEVICE_PATH{.RemoteIpAddress = {10, 0, 2, 200}, .RemotePort = 69}, "IPv4(10.0.2.200:69)"},
      {IPV6_DEVICE_PATH{.RemoteIpAddress = {0xFE, 0x80, 0, 1}}, "IPv6(FE80:0001:0000:0000:0000:0000:0000:0000)"},
      {INFINIBAND_DEVICE_PATH{HeaderFor<INFINIBAND_DEVICE_PATH>(), 1, ID, WIDE, 2, 3},
       "Infiniband(1," + ID_TEXT + ",10000000A,2,3)"},
      {UART_DEVICE_PATH{.BaudRate = 115200, .DataBits = 8, .Parity = 1, .StopBits = 1}, "Uart(115200,N,8,1)"},
      {UART_DEVICE_PATH{}, "Uart(DEFAULT,D,D,D)"},
      {UART_DEVICE_PATH{.Parity = 5, .StopBits = 2}, "Uart(DEFAULT,S,D,1.5)"},
      {UART_DEVICE_PATH{.Parity = 9, .StopBits = 9}, "Uart(DEFAULT,x,D,x)"},
      {WithTail(ISCSI_DEVICE_PATH{.LoginOption = 0x1002, .Lun = WIDE, .TargetPortalGroupTag = 1}, ByteVector{'t'}),
       "iSCSI(t,1,10000000A,CRC32C,None,CHAP_UNI,TCP)"},
      {ISCSI_DEVICE_PATH{.NetworkProtocol = 1, .LoginOption = 0x1808}, "iSCSI( ,0,0,None,CRC32C,None,reserved)"},
      {ISCSI_DEVICE_PATH{}, "iSCSI( ,0,0,None,None,CHAP_BI,TCP)"},
      {VLAN_DEVICE_PATH{.VlanId = 100}, "Vlan(100)"},
  });
}

// A terminal GUID gets its short name in a messaging node alone. The same VT100 GUID in a hardware
// node is printed as a GUID, and vendor data follows it as plain hexadecimal bytes.
TEST_F(OwnText, VendorNodes) {
  // Just the two low bits of the flow control map count: 6 leaves 2, which is XonXoff, while 3 has
  // no text and leaves nothing behind the slash. The low four bits of the SAS topology tell how
  // much is valid. With 1, as in 0x0A21, bits 4 to 6 give SAS or SATA, internal or external, and
  // direct or expanded. With 2, as in 0x0A52, the high byte A is shown too. With 3 every part is
  // printed as 0.
  ExpectTexts({
      {HARDWARE_VENDOR_DEVICE_PATH{.Guid = EFI_VT_100_GUID}, "VenHw(DFA66065-B419-11D3-9A2D-0090273FC14D)"},
      {WithTail(MEDIA_VENDOR_DEVICE_PATH{.Guid = ID}, ByteVector{1, 0xAB}), "VenMedia(" + ID_TEXT + ",01AB)"},
      {MESSAGING_VENDOR_DEVICE_PATH{.Guid = ID}, "VenMsg(" + ID_TEXT + ")"},
      {MESSAGING_VENDOR_DEVICE_PATH{.Guid = EFI_PC_ANSI_GUID}, "VenPcAnsi()"},
      {MESSAGING_VENDOR_DEVICE_PATH{.Guid = EFI_VT_100_GUID}, "VenVt100()"},
      {MESSAGING_VENDOR_DEVICE_PATH{.Guid = EFI_VT_100_PLUS_GUID}, "VenVt100Plus()"},
      {MESSAGING_VENDOR_DEVICE_PATH{.Guid = EFI_VT_UTF8_GUID}, "VenUft8()"},
      {DEBUGPORT_DEVICE_PATH{}, "DebugPort()"},
      {UART_FLOW_CONTROL_DEVICE_PATH{.FlowControlMap = 6}, "UartFlowCtrl(XonXoff)"},
      {TestPath{PciNode(0, 0)} / UART_FLOW_CONTROL_DEVICE_PATH{.FlowControlMap = 3}, "Pci(0|0)/"},
      {SAS_DEVICE_PATH{.Reserved = 4, .SasAddress = WIDE, .Lun = 2, .RelativeTargetPort = 3},
       "SAS(10000000A,2,3,NoTopology,0,0,0,4)"},
      {SAS_DEVICE_PATH{.DeviceTopology = 0x0A21}, "SAS(0,0,0,SAS,External,Direct,0,0)"},
      {SAS_DEVICE_PATH{.DeviceTopology = 0x0A52}, "SAS(0,0,0,SATA,Internal,Expanded,A,0)"},
      {SAS_DEVICE_PATH{.DeviceTopology = 3}, "SAS(0,0,0,0,0,0,0,0)"},
  });
}

TEST_F(OwnText, MediaAndLegacyNodes) {
  // The signature type decides how a partition is identified: 1 shows the first four bytes as a
  // number, 2 the whole GUID, and others fall back to the raw MBR and signature types. The percent
  // sign in the file name must come out unchanged, so node text may not be used as a format
  // string.
  ExpectTexts({
      {HARDDRIVE_DEVICE_PATH{.PartitionNumber = 10, .Signature = ID, .SignatureType = 1}, "HD(Part10,Sig0A1B2C3D)"},
      {HARDDRIVE_DEVICE_PATH{.Signature = ID, .SignatureType = 2}, "HD(Part0,Sig" + ID_TEXT + ")"},
      {HARDDRIVE_DEVICE_PATH{.MBRType = 1, .SignatureType = 3}, "HD(Part0,MBRType=01,SigType=03)"},
      {CDROM_DEVICE_PATH{.BootEntry = 10}, "CDROM(EntryA)"},
      {FileNode(u"\\100%s.efi"), "\\100%s.efi"},
      {MEDIA_PROTOCOL_DEVICE_PATH{.Protocol = ID}, "Media(" + ID_TEXT + ")"},
      {MEDIA_FW_VOL_FILEPATH_DEVICE_PATH{.FvFileName = ID}, ID_TEXT},
      {MEDIA_FW_VOL_DEVICE_PATH{.FvName = ID}, "Fv(" + ID_TEXT + ")"},
      {MEDIA_RELATIVE_OFFSET_RANGE_DEVICE_PATH{.StartingOffset = 1, .EndingOffset = WIDE}, "Offset(1,10000000A)"},
      {BBS_BBS_DEVICE_PATH{.DeviceType = BBS_TYPE_HARDDRIVE}, "Legacy-Harddrive"},
      {BBS_BBS_DEVICE_PATH{.DeviceType = BBS_TYPE_BEV}, "Legacy-BEV"},
      {BBS_BBS_DEVICE_PATH{.DeviceType = 7}, "Legacy-?"},
  });
}

// A node that does not fit is left out whole, but its separator stays and later nodes are still
// tried: "a", the long name and "b" give "a//b". The room is 478 characters. In the third case 477
// and a slash fill it, so neither the ACPI node, the next slash nor the PCI node fits.
TEST_F(OwnText, NodesAndInstancesAreJoinedUpToTheLimit) {
  // One character less than the limit, which leaves room for a single slash.
  const std::u16string Long(477, u'x');
  ExpectTexts({
      {TestPath{}, ""},
      {Instances({PciPath(1), PciNode(2, 0)}), "Acpi(PNP0A03,0)/Pci(1|0),/Pci(2|0)"},
      {FileNode(Long.c_str()) / PciPath(1), std::string(477, 'x') + "/"},
      {FileNode(u"a") / FileNode(Long.c_str()) / FileNode(u"b"), "a//b"},
  });
}

TEST_F(OwnText, NoNodeIsReadPastItsEnd) {
  // Unknown nodes and nodes too short for the fields they show become a question mark. The
  // shortened ATAPI node is still readable because its missing part is not displayed. In the file
  // path, the single byte after "a" is half a character and is dropped.
  ExpectTexts({
      {NodeOfBytes({9, 9, 0, 0}), "?"},
      {CutShort(PciNode(1, 1)), "?"},
      {CutShort(SAS_DEVICE_PATH{}), "?"},
      {CutShort(UART_FLOW_CONTROL_DEVICE_PATH{}), "?"},
      {CutShort(ATAPI_DEVICE_PATH{}, 6), "Ata(Primary,Master)"},
      {TestPath{PCCARD_DEVICE_PATH{}} / WithTail(FILEPATH_DEVICE_PATH{}, ByteVector{'a', 0, 'b'}),
       "Pcmcia(Function0)/a"},
  });
  // Tries each type with each subtype up to that of the VLAN node, and each size from a bare
  // header to a full InfiniBand node. The texts are not compared: the loop is there to provoke
  // reads beyond the node. The filler 'x' is never zero, so strings inside a node have no
  // terminator to stop at.
  for (UINT8 Type = HARDWARE_DEVICE_PATH; Type <= BBS_DEVICE_PATH; ++Type) {
    for (UINT8 SubType = 1; SubType <= VLAN_DEVICE_PATH::Kind.SubType; ++SubType) {
      for (ByteVector Node{Type, SubType, 0, 0}; Node.size() <= sizeof(INFINIBAND_DEVICE_PATH); Node.push_back('x')) {
        TextOf(NodeOfBytes(Node));
      }
    }
  }
}

}  // namespace
