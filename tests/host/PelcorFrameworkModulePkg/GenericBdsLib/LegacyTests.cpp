// Legacy options and their device order as devices come and go, and the priorities that a boot hands to the BIOS.

#include <Library/GenericBdsLib/Enumerate.h>

#include "Support/BootTest.h"
#include "Support/LegacyBios.h"

namespace {

using testing::ElementsAre;

class Legacy : public BootTest {
 protected:
  // Options of vanished devices go first, then new devices get theirs, and the device order is
  // brought up to date last. Each step must succeed.
  static void Refresh() {
    EXPECT_SUCCESS(PruneLegacyBootOptions());
    EXPECT_SUCCESS(RegisterNewLegacyDevices());
    EXPECT_SUCCESS(RefreshLegacyDevOrder());
  }

  static ByteVector DevOrder() { return Stored(LEGACY_DEV_ORDER_VARIABLE, LEGACY_ORDER_VENDOR_GUID); }
  static void StoreDevOrder(Bytes Value) {
    Store(LEGACY_DEV_ORDER_VARIABLE, Value, VARIABLE_NV_BS_RT, LEGACY_ORDER_VENDOR_GUID);
  }

  std::vector<UINT16> Priorities() const {
    std::vector<UINT16> Each;
    // The table is read directly, so after a boot this shows the ranks that were given to the
    // devices, by index.
    for (const BBS_DEVICE_ENTRY& Entry : Bios.Table) {
      Each.push_back(UINT16{Entry.Priority});
    }
    return Each;
  }

  LegacyBios Bios;
};

TEST_F(Legacy, DevicesAreNamedByPlaceTypeOrTheirOwnText) {
  // Index, type, own name and expected name. Disks and CD drives at 1 to 4 are named by channel
  // and position. From 5 to 16 a counter starting at 0 is added, also to an own name: 16 gives 11,
  // and 17 gets none. The type is compared in full, so 0x102 does not pass for 2. Names end after
  // 32 characters.
  const std::tuple<UINTN, UINT16, std::string, std::u16string> Cases[] = {
      {0, BBS_TYPE_FLOPPY, "", u"Floppy"},
      {2, BBS_TYPE_HARDDRIVE, "", u"Primary Slave Harddisk"},
      {4, BBS_TYPE_CDROM, "", u"Secondary Slave CDROM"},
      {3, BBS_TYPE_CDROM, "100%s caf\xE9", u"100%s café"},
      {5, BBS_TYPE_HARDDRIVE, "Array", u"Array 0"},
      {16, BBS_TYPE_CDROM, "", u"CDROM 11"},
      {17, BBS_TYPE_CDROM, "", u"CDROM"},
      {7, BBS_TYPE_PCMCIA, "", u"PCMCIAe"},
      {7, BBS_TYPE_BEV, "", u"BEVe"},
      {7, 0x102, "", u"Unknown"},
      {18, BBS_TYPE_USB, std::string(40, 'x'), std::u16string(32, u'x')},
  };
  for (const auto& [Index, Type, OwnName, Expected] : Cases) {
    CHAR16 Name[LEGACY_NAME_CAPACITY];
    // The capacity is given in bytes, not in characters.
    BuildLegacyDeviceName(Bios.Plug(Index, Type, OwnName), Index, sizeof(Name), Name);
    EXPECT_EQ(Name, Expected);
  }
}

TEST_F(Legacy, ANewDeviceGetsAnOptionUnderANumberThatNothingUses) {
  StoreBootOption(0, u"Listed", PciPath(1));
  StoreBootOption(1, u"Unlisted", PciPath(2));
  // Number 1 is taken by a variable that the order lacks, and 2 by an order entry that has no
  // variable. Both count as used, so the new option gets 3.
  StoreOrder({0, 2});
  Bios.Plug(9, BBS_TYPE_EMBEDDED_NETWORK, "Caf\xE9").StatusFlags = 0x1234;
  const LEGACY_BOOT_OPTION_BBS_DATA Data{Bios.Table[9], 9};

  EXPECT_SUCCESS(RegisterNewLegacyDevices());
  EXPECT_THAT(StoredOrder(), ElementsAre(0, 2, 3));
  // A BBS node of 13 bytes: a header of 4, the type 6, the status flags with the low byte first,
  // and the name with its terminator, 5 bytes. The end node follows. The name stays in single
  // bytes here, while the description of the option is widened.
  const ByteVector Path{5, 1, 13, 0, 6, 0, 0x34, 0x12, 'C', 'a', 'f', 0xE9, 0, 0x7F, 0xFF, 4, 0};
  EXPECT_EQ(Stored(u"Boot0003"), OptionValue(u"Café", Path, LOAD_OPTION_ACTIVE, BytesOf(Data)));
  EXPECT_EQ(Priorities()[9], 0);
}

TEST_F(Legacy, AnOptionThatCannotBeWrittenIsNotListed) {
  Bios.Plug(0, BBS_TYPE_FLOPPY);
  Bios.Plug(1, BBS_TYPE_HARDDRIVE);
  Bios.Plug(2, BBS_TYPE_HARDDRIVE);
  // The first device gets Boot0000 and the second fails. Registration stops there, so the third
  // gets no option either, but the one already written must still be listed.
  RefuseVariableWrites(EFI_WRITE_PROTECTED, u"Boot0001");
  EXPECT_EQ(RegisterNewLegacyDevices(), EFI_WRITE_PROTECTED);
  EXPECT_THAT(StoredOrder(), ElementsAre(0));
}

TEST_F(Legacy, OptionsAndTheDeviceOrderFollowTheTable) {
  // A device marked this way gets no boot option, although it is entered in the device order when
  // that is first created. The refresh further down takes it out again.
  Bios.Plug(0, BBS_TYPE_FLOPPY).Priority = BBS_PRIORITY_DO_NOT_BOOT;
  for (const UINTN Index : {1, 2, 5, 6}) {
    Bios.Plug(Index, BBS_TYPE_HARDDRIVE);
  }
  Bios.Plug(17, BBS_TYPE_USB);
  Bios.Plug(18, BBS_TYPE_BEV, "Old");
  Refresh();
  EXPECT_THAT(BootDescriptions(), ElementsAre("Primary Master Harddisk", "Primary Slave Harddisk", "Harddisk 0",
                                              "Harddisk 1", "USB", "Old"));
  // The groups are floppy, hard disk, CD, network and BEV. The USB device at 17 has an option but
  // belongs to no group.
  EXPECT_EQ(DevOrder(), LegacyDevOrderValue({{{0}, {1, 2, 5, 6}, {}, {}, {18}}}));
  EXPECT_EQ(AttributesOf(LEGACY_DEV_ORDER_VARIABLE, LEGACY_ORDER_VENDOR_GUID), VARIABLE_NV_BS_RT);

  // A high byte of 0xFF marks a disabled entry, here disk 1. The refresh must keep the user's
  // sequence and this mark, drop 2, which is unplugged, and 5, which is now a CD drive, and put
  // the new disks 3 and 4 in front of the disabled one.
  StoreDevOrder(LegacyDevOrderValue({{{0}, {6, 2, 0xFF01, 5}, {}, {}, {18}}}));
  Bios.Unplug(2);
  Bios.Plug(3, BBS_TYPE_HARDDRIVE);
  Bios.Plug(4, BBS_TYPE_HARDDRIVE);
  Bios.Plug(5, BBS_TYPE_CDROM);
  // Same index and type but another name, which is enough to replace the old option.
  Bios.Plug(18, BBS_TYPE_BEV, "New");
  Refresh();
  EXPECT_THAT(BootDescriptions(),
              ElementsAre("Primary Master Harddisk", "Harddisk 1", "USB", "Secondary Master Harddisk",
                          "Secondary Slave Harddisk", "CDROM 0", "New"));
  EXPECT_EQ(DevOrder(), LegacyDevOrderValue({{{}, {6, 3, 4, 0xFF01}, {5}, {}, {18}}}));
}

TEST_F(Legacy, StoredOptionsAreNotTrusted) {
  // The data is well formed but refers to index 20, where it does not match a device.
  const LEGACY_BOOT_OPTION_BBS_DATA Beyond{Bios.Plug(0, BBS_TYPE_FLOPPY), 20};
  const ByteVector Whole = OptionValue(u"Floppy", TestPath{BBS_BBS_DEVICE_PATH{}}.Value(), 1, BytesOf(Beyond));
  // Each possible truncation must be recognised before the data is used. The last round leaves
  // Boot0000 one byte short, so the prune does not see it as a legacy option and keeps it, while
  // Boot0001 is deleted.
  for (UINTN Size = 1; Size < Whole.size(); ++Size) {
    Store(u"Boot0000", Bytes{Whole}.first(Size));
    EXPECT_EQ(LegacyOptionBbsData(StoredOption{u"Boot0000"}), nullptr) << Size;
  }
  Store(u"Boot0001", Whole);
  StoreOrder({7, 1, 0, 1});
  EXPECT_SUCCESS(PruneLegacyBootOptions());
  EXPECT_THAT(StoredOrder(), ElementsAre(0));
  EXPECT_EQ(Stored(u"Boot0001"), ByteVector{});
}

TEST_F(Legacy, ADamagedDeviceOrderIsRepaired) {
  Bios.Plug(1, BBS_TYPE_HARDDRIVE);
  Bios.Plug(2, BBS_TYPE_HARDDRIVE);
  // Each group is a type byte, a 16-bit length that includes itself, and 16-bit entries. Length 4
  // thus means one entry, and 2 means none. A length beyond the value, as 6 is here, or below 2
  // makes the stored order useless, and the table order 1, 2 is taken. In the first case the
  // repeated 2, the unknown 200 and the disabled copy of 2 are dropped, and the missing disk 1 is
  // added.
  const std::pair<ByteVector, std::vector<UINT16>> Cases[] = {
      {LegacyDevOrderValue({{{2}, {2, 2, 200, 0xFF02}}}), {2, 1}},
      {{1, 2, 0, 2, 4, 0, 2, 0}, {2, 1}},
      {{1, 2, 0, 2, 6, 0, 2, 0}, {1, 2}},
      {{1, 0, 0, 2, 4, 0, 2, 0}, {1, 2}},
      {{1, 2}, {1, 2}},
  };
  for (const auto& [Value, Disks] : Cases) {
    StoreDevOrder(Value);
    EXPECT_SUCCESS(RefreshLegacyDevOrder());
    EXPECT_EQ(DevOrder(), LegacyDevOrderValue({{{}, Disks}}));
  }
}

TEST_F(Legacy, ABootPutsItsDeviceFirstThenItsGroupThenTheGroupsOfTheOtherOptions) {
  // Seven entries make 7 the first index outside the table, which the stored device order below
  // refers to.
  Bios.Table.resize(7);
  Bios.Plug(0, BBS_TYPE_FLOPPY);
  for (const UINTN Index : {1, 2, 3}) {
    Bios.Plug(Index, BBS_TYPE_HARDDRIVE);
  }
  Bios.Plug(4, BBS_TYPE_CDROM).Class = 0xAB;
  Refresh();
  // Plugged in after the refresh, so it has neither an option nor a place in the device order and
  // must keep this priority.
  Bios.Plug(5, BBS_TYPE_USB).Priority = BBS_PRIORITY_LOWEST;
  StoreOrder({1, 4, 2, 0, 3});
  StoreDevOrder(LegacyDevOrderValue({{{0}, {1, 2, 7, 0xFF03}, {4}}}));

  EXPECT_EQ(Boot(*ReadOptionRecord(u"Boot0002")), EFI_DEVICE_ERROR);
  // Disk 2 is booted and gets 0. Its group follows: disk 1 gets 1, entry 7 is skipped and the
  // disabled disk 3 gets no rank. The boot order then brings the CD drive with 2, through option
  // 4, and the floppy with 3, through option 0. Index 6 is an empty slot.
  EXPECT_THAT(Priorities(), ElementsAre(3, 1, 0, 0xFFFE, 2, 0xFFFD, 0xFFFF));
  const StoredOption Option{u"Boot0002"};
  ASSERT_EQ(Bios.Boots.size(), 1U);
  EXPECT_EQ(Bios.Boots[0].Path, TestPath::Of(Option->DevicePath()));
  EXPECT_EQ(Bios.Boots[0].LoadOptions, ToVector(Option->OptionalData));
  // The table is logged after the ranks are set: entry 4 already shows priority 2, along with its
  // class AB.
  EXPECT_THAT(Host::gMachine.DebugLog, testing::HasSubstr(" 04: 0002 00/00/00 AB/00 0003 0000 0000:0000\r\n\r\n"
                                                          "Legacy Boot: Primary Slave Harddisk"));
}

TEST_F(Legacy, WithoutABiosItsOptionsStayAndCannotBoot) {
  Bios.Plug(0, BBS_TYPE_FLOPPY);
  LIST_NODE Options = EmptyList(Options);
  EXPECT_SUCCESS(BdsLibEnumerateBootOptions(Options));
  FreeOptionRecords(Options);
  EXPECT_THAT(BootDescriptions(), ElementsAre("Floppy"));

  RemoveProtocol<LEGACY_BIOS_SERVICES_PROTOCOL>();
  // Without the BIOS there is no table to compare with, so the prune must fail instead of treating
  // each device as gone. Boot0000 can still be read afterwards, but starting it is unsupported.
  EXPECT_EQ(PruneLegacyBootOptions(), EFI_NOT_FOUND);
  EXPECT_EQ(RefreshLegacyDevOrder(), EFI_NOT_FOUND);
  EXPECT_EQ(Boot(*ReadOptionRecord(u"Boot0000")), EFI_UNSUPPORTED);
}

}  // namespace
