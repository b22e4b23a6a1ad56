// The host's boot order: its grammar, the devices it can name, and what becomes of "BootOrder".

#include "PlatformBdsLib/OfwPath.h"
#include "PlatformBdsLib/QemuBootOrder.h"
#include "Support/BootTest.h"
#include "Support/FwCfgDevice.h"

namespace {

using namespace std::string_literals;
using testing::ElementsAre;
using testing::HasSubstr;

std::pair<EFI_STATUS, std::string> Translate(const std::string& Line, UINTN Room = 256) {
  const CHAR8* Cursor = Line.c_str();
  std::vector<CHAR16> Text(Room);
  const EFI_STATUS Status = TranslateOfwPath(Cursor, Text.data(), Room);
  return {Status, EFI_ERROR(Status) ? "" : std::string(Text.data(), Text.data() + Room)};
}

TEST(OfwPath, EachKindOfDiskIsTranslated) {
  const std::pair<std::string, std::string> CASES[] = {
      {"/pci@i0cf8/ide@1,1/drive@0/disk@1", "Pci(0x1,0x1)/Ata(Primary,Slave,0x0)"},
      {"/pci@x y/ide@1f/drive@0000000001/disk@0:any thing\n", "Pci(0x1F,0x0)/Ata(Secondary,Master,0x0)"},
      {"/pci@i0cf8/ide@1,1/drive@0/disk@0/" + std::string(31, 'n') + "@2/A,._+-9@3",
       "Pci(0x1,0x1)/Ata(Primary,Master,0x0)"},
      {"/pci@i0cf8/isa@1/fdc@03f0/floppy@1", "Pci(0x1,0x0)/Floppy(0x1)"},
      {"/pci@i0cf8/scsi@4/disk@0,0", "Pci(0x4,0x0)/HD("},
      {"/pci@i0cf8/scsi@7,3/channel@0/disk@A,ffffffff", "Pci(0x7,0x3)/Scsi(0xA,0xFFFFFFFF)"},
      {"/pci@i0cf8/scsi@7/channel@0/disk@2", "Pci(0x7,0x0)/Scsi(0x2,0x0)"},
  };
  for (const auto& [Line, Text] : CASES) {
    EXPECT_EQ(Translate(Line), std::pair(EFI_SUCCESS, "PciRoot(0x0)/" + Text));
  }
  EXPECT_THAT(Host::gMachine.DebugLog,
              HasSubstr("ParseOfwNode: DriverName=\"ide\" UnitAddress=\"1,1\" DeviceArguments=\"\"\r\n"));

  const UINTN Length = "PciRoot(0x0)/Pci(0x4,0x0)/HD("s.size();
  EXPECT_EQ(Translate("/pci@0/scsi@4/disk@0", Length + 2).first, EFI_SUCCESS);
  EXPECT_EQ(Translate("/pci@0/scsi@4/disk@0", Length + 1).first, EFI_BUFFER_TOO_SMALL);
}

TEST(OfwPath, OtherDevicesAndAddressesAreUnsupported) {
  for (const char* Line :
       {"/pci@0", "/rom@genroms", "/pci@0/ethernet@3/ethernet-phy@0", "/pcix@0/scsi@4/disk@0", "/pci@0/scsi@4",
        "/pci@0/scsi@100000000/disk@0", "/pci@0/scsi@1,2,3/disk@0", "/pci@0/scsi@1,/disk@0", "/pci@0/scsi@,1/disk@0",
        "/pci@0/scsi@1g/disk@0", "/pci@0/ide@1/drive@0", "/pci@0/ide@1/drive@2/disk@0", "/pci@0/ide@1/drive@0/disk@0,0",
        "/pci@0/isa@1/fdc@0/floppy@2", "/pci@0/scsi@4/channel@0/disk@1,2,3"}) {
    EXPECT_EQ(Translate(Line).first, EFI_UNSUPPORTED) << Line;
  }
}

TEST(OfwPath, WhatIsNoPathIsInvalid) {
  for (const std::string& Line :
       {"\n"s, "HALT"s, "/rom@genroms/linuxboot.bin"s, "pci@0"s, "/"s, "/@0"s, "/pci"s, "/pci@"s, "/pci@0/"s,
        "/pci@0:"s, "/pci@0:a:b"s, "/pci@0@1"s, "/p i@0"s, "/pci@0\r\n"s, "/pci@0\x7F"s, "/pci@\xE9"s,
        "/" + std::string(32, 'n') + "@0", "/pci@0/ide@1/drive@0/disk@0/fifth"s}) {
    EXPECT_EQ(Translate(Line).first, EFI_INVALID_PARAMETER) << Line;
  }
}

class HostBootOrder : public BootTest {
 protected:
  static inline const std::string MASTER = "/pci@i0cf8/ide@1,1/drive@0/disk@0";
  static inline const std::string SLAVE = "/pci@i0cf8/ide@1,1/drive@0/disk@1";
  static inline const std::vector<UINT16> ENUMERATED{0, 1, 2, 3, 4, 5, 6};

  HostBootOrder() {
    const TestPath Slave = PciPath(1, 1) / ATAPI_DEVICE_PATH{.SlaveMaster = 1};
    StoreBootOption(0, u"Master", PciPath(1, 1) / ATAPI_DEVICE_PATH{});
    StoreBootOption(1, u"Inactive", Slave, 0);
    StoreBootOption(2, u"Slave's file", Slave / FileNode(u"\\a.efi"));
    StoreBootOption(3, u"Slave", Slave);
    StoreBootOption(4, u"Floppy", PciPath(1) / AcpiNode(PNP_FLOPPY));
    StoreBootOption(5, u"Virtio", PciPath(4) / HARDDRIVE_DEVICE_PATH{.PartitionNumber = 1});
    StoreBootOption(6, u"SCSI", PciPath(7) / SCSI_DEVICE_PATH{.Pun = 10, .Lun = 1});
    StoreOrder(ENUMERATED);
    BdsLibLoadOptionsFromOrder(Options, BOOT_ORDER_VARIABLE);
  }

  EFI_STATUS Apply(const std::string& File) {
    FwCfgDevice Qemu;
    Qemu.AddFile("bootorder", BytesAt(File.data(), File.size()));
    FwCfgLibInit(gImageHandle, gST);
    return SetBootOrderFromQemu(Options);
  }

  LIST_NODE Options = EmptyList(Options);
};

TEST_F(HostBootOrder, ListsTheFirstActiveOptionOfEachDeviceAndNoOther) {
  EXPECT_SUCCESS(
      Apply("/pci@0/scsi@7/channel@0/disk@a,1\n/pci@0/ethernet@3\n/pci@0/scsi@4/disk@0,0\n"
            "/pci@0/scsi@9/disk@0,0\n/pci@0/isa@1/fdc@03f0/floppy@0\n" +
            SLAVE + '\0'));
  EXPECT_THAT(StoredOrder(), ElementsAre(6, 5, 4, 2));
  EXPECT_FALSE(Stored(u"Boot0000").empty());

  EXPECT_SUCCESS(Apply(MASTER + '\n' + MASTER + '\n' + '\0'));
  EXPECT_THAT(StoredOrder(), ElementsAre(0, 0));
}

TEST_F(HostBootOrder, AFileThatIsMalformedOrNamesNothingChangesNothing) {
  const std::pair<std::string, EFI_STATUS> CASES[] = {
      {"", EFI_NOT_FOUND},
      {"\0"s, EFI_NOT_FOUND},
      {"/pci@0/scsi@9/disk@0,0\0"s, EFI_NOT_FOUND},
      {SLAVE, EFI_INVALID_PARAMETER},
      {SLAVE + "\n\n" + MASTER + '\0', EFI_INVALID_PARAMETER},
      {SLAVE + "\nHALT" + '\0', EFI_INVALID_PARAMETER},
  };
  for (const auto& [File, Status] : CASES) {
    EXPECT_EQ(Apply(File), Status) << File;
    EXPECT_EQ(StoredOrder(), ENUMERATED) << File;
  }
}

TEST_F(HostBootOrder, ARefusedWriteIsReported) {
  RefuseVariableWrites(EFI_DEVICE_ERROR);
  EXPECT_EQ(Apply(SLAVE + '\0'), EFI_DEVICE_ERROR);
  EXPECT_THAT(Host::gMachine.DebugLog, HasSubstr("SetBootOrderFromQemu: setting BootOrder: error"));
}

}  // namespace
