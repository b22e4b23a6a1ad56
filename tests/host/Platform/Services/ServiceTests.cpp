// The small protocols: device path text, collation and SMBIOS.
#include <Guid/Terminal.h>
#include <Library/DevicePathLib.h>
#include <Protocol/DevicePathToText.h>
#include <Protocol/Smbios.h>
#include <Protocol/UnicodeCollation.h>

#include "Support/Assertions.h"
#include "Support/FwCfgDevice.h"
#include "Support/HostPlatform.h"

namespace {

using PlatformServices = PlatformTest;

// Returns "no text" when the protocol gives null, which keeps that apart from a path whose text is
// empty. Characters are narrowed one by one, which is enough for the ASCII texts expected here.
std::string TextOf(const EFI_DEVICE_PATH_PROTOCOL* Path, bool AllowShortcuts = true) {
  const auto* Protocol = LocateProtocol<EFI_DEVICE_PATH_TO_TEXT_PROTOCOL>();
  const PoolString Text{Protocol->ConvertDevicePathToText(Path, false, AllowShortcuts)};
  return Text ? std::string{Text.get(), Text.get() + StrLen(Text.get())} : "no text";
}

// The path built from the nodes is a temporary that lasts until the end of the statement, by which
// time TextOf has copied the text out.
std::string TextOfNodes(const auto&... Nodes) {
  return TextOf(FixedDevicePath{Nodes...}.Get());
}

TEST_F(PlatformServices, DevicePathsReadAsTheBootOrderExpects) {
  EXPECT_EQ(TextOfNodes(PCI_ROOT_NODE, PciNode(1, 1), ATAPI_DEVICE_PATH{.SlaveMaster = 1}),
            "PciRoot(0x0)/Pci(0x1,0x1)/Ata(Primary,Slave,0x0)");
  // The node that ends an instance becomes a comma, where other nodes are joined by a slash.
  EXPECT_EQ(TextOfNodes(PciNode(0x1F, 0), AcpiNode(PNP_FLOPPY, 1), DEVICE_PATH_END_INSTANCE_NODE,
                        SCSI_DEVICE_PATH{.Pun = 2, .Lun = 3}),
            "Pci(0x1F,0x0)/Floppy(0x1),Scsi(0x2,0x3)");
  // The MBR signature is padded to eight digits, and the size needs more than 32 bits.
  EXPECT_EQ(TextOfNodes(HARDDRIVE_DEVICE_PATH{.PartitionNumber = 1,
                                              .PartitionStart = 0x800,
                                              .PartitionSize = 1ULL << 32,
                                              .Signature = {0xBE1AFD},
                                              .SignatureType = SIGNATURE_TYPE_MBR}),
            "HD(1,MBR,0x00BE1AFD,0x800,0x100000000)");
  // The name has to come through literally. If it were used as a format string, "%s" would be
  // taken for an argument.
  EXPECT_EQ(TextOf(DevicePathForFile(nullptr, u"\\100%s.efi").get()), "\\100%s.efi");
  EXPECT_EQ(TextOfNodes(), "");

  constexpr FixedDevicePath Terminal{UART_DEVICE_PATH{.BaudRate = 115200, .DataBits = 8, .Parity = 1, .StopBits = 1},
                                     MESSAGING_VENDOR_DEVICE_PATH{.Guid = EFI_PC_ANSI_GUID}};
  EXPECT_EQ(TextOf(Terminal.Get()), "Uart(115200,8,N,1)/VenPcAnsi()");
  // Without shortcuts the same vendor node is spelled out with its GUID.
  EXPECT_EQ(TextOf(Terminal.Get(), false), "Uart(115200,8,N,1)/VenMsg(E0C14753-F9BE-11D2-9A0C-0090273FC14D)");
}

TEST_F(PlatformServices, EveryNodeOfAnyLengthHasATextThatStaysInsideIt) {
  for (UINT8 Type = 1; Type <= 5; ++Type) {
    for (UINT8 SubType = 1; SubType <= 0x14; ++SubType) {
      // From the bare 4-byte header up to more than many node types need, so that known types also
      // appear cut short.
      for (UINT8 Length = 4; Length <= 44; ++Length) {
        // The buffer has exactly the node's length, so a read past the node leaves the allocation.
        // The filler contains no zero, so a string inside the node has no terminator to stop at.
        std::vector<UINT8> Node(Length, 0xA5);
        std::ranges::copy(BytesOf(EFI_DEVICE_PATH_PROTOCOL{Type, SubType, Length}), Node.begin());
        const PoolString Text{LocateProtocol<EFI_DEVICE_PATH_TO_TEXT_PROTOCOL>()->ConvertDeviceNodeToText(
            reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL*>(Node.data()), false, true)};
        ASSERT_TRUE(Text);
      }
    }
  }
  // Type 1, subtype 1 is a PCI node, which needs 6 bytes. With only 5 it falls back to the generic
  // form, with its one data byte in hexadecimal.
  EXPECT_EQ(TextOfNodes(EFI_DEVICE_PATH_PROTOCOL{1, 1, 5}, UINT8{0xAB}), "Path(1,1,AB)");
}

TEST_F(PlatformServices, CollationIgnoresCase) {
  auto* Collation = LocateProtocol<EFI_UNICODE_COLLATION_PROTOCOL>();
  // In "abcabd" the star has to try again: "ab?" first fits "abc" but leaves "abd" over, and only
  // the second "ab" reaches the end. A pattern must cover the whole string, a dash at the end of a
  // set stands for itself, and a set that is never closed matches nothing.
  const std::tuple<const CHAR16*, const CHAR16*, bool> Cases[] = {
      {u"Boot.EFI", u"*.efi", true},
      {u"a.efi.bak", u"*.efi", false},
      {u"abcabd", u"*ab?", true},
      {u"", u"**", true},
      {u"", u"?", false},
      {u"ab", u"a", false},
      {u"x7", u"[A-CX][0-9]", true},
      {u"d", u"[a-c]", false},
      {u"-", u"[a-]", true},
      {u"a", u"[a", false},
      {u"é", u"É", true},
  };
  for (const auto& [String, Pattern, Matches] : Cases) {
    EXPECT_EQ(Collation->MetaiMatch(Collation, String, Pattern), Matches) << testing::PrintToString(Pattern);
  }

  // The signs for times and divide lie 0x20 apart, just as upper and lower case letters do, yet
  // are no pair. The sharp s has no capital in this range, and @ and [ are the neighbours of A and
  // Z.
  std::u16string Text = u"aZ1é×÷ß@[";
  Collation->StrUpr(Collation, Text.data());
  EXPECT_EQ(Text, u"AZ1É×÷ß@[");
  EXPECT_EQ(Collation->StriColl(Collation, Text.data(), u"az1é×÷ß@["), 0);
  Collation->StrLwr(Collation, Text.data());
  EXPECT_EQ(Text, u"az1é×÷ß@[");
}

TEST_F(PlatformServices, SmbiosRecordsAreWalkedUpToOneThatIsCutShort) {
  // Each record starts with its type, its length and a handle with the low byte first, so 0, 1 is
  // 0x100. Its strings follow, and an extra zero closes them. The fourth record lacks that closing
  // zero and must not be returned.
  const std::vector<UINT8> Tables{
      1,  5, 0, 1, 1,   'a', 0, 'b', 0, 0,  // Two strings.
      19, 4, 0, 2, 0,   0,                  // None.
      1,  4, 0, 3, 0,   0,                  //
      4,  4, 0, 4, 'c', 0,
  };
  FwCfgDevice Device;
  Device.AddFile("etc/smbios/smbios-tables", Tables);

  const auto Walk = [](const EFI_SMBIOS_TYPE* Type) {
    const auto* Smbios = LocateProtocol<EFI_SMBIOS_PROTOCOL>();
    std::vector<int> Handles;
    const EFI_SMBIOS_TABLE_HEADER* Record = nullptr;
    // The reserved handle asks for the first record. GetNext then replaces it with the handle it
    // found, which carries the walk forward until an error ends it.
    for (auto Handle = SMBIOS_HANDLE_PI_RESERVED;
         !EFI_ERROR(Smbios->GetNext(Smbios, &Handle, Type, &Record, nullptr));) {
      Handles.push_back(Record->Handle);
    }
    return Handles;
  };
  // Handle 0 is not in the tables above, and the filter below shows that its record is not of type
  // 1.
  EXPECT_THAT(Walk(nullptr), testing::ElementsAre(0, 0x100, 0x200, 0x300));
  EXPECT_THAT(Walk(&SMBIOS_SYSTEM_INFORMATION::Type), testing::ElementsAre(0x100, 0x300));
}

}  // namespace
