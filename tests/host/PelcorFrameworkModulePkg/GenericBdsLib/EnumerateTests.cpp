// Giving devices their boot options, and deleting the options that cannot boot.

#include <Library/GenericBdsLib/Enumerate.h>
#include <Protocol/BootPlatform.h>

#include "GenericBdsLib/Prune.h"
#include "Support/BootTest.h"

namespace {

using testing::ElementsAre;
using Enumeration = BootTest;

const TestPath DISK = PciPath(1, 1) / ATAPI_DEVICE_PATH{};
const TestPath CARD = PciPath(3) / MAC_ADDR_DEVICE_PATH{};

// Runs one enumeration and checks that the list it fills has as many records as the stored order
// has entries. The records are freed here, which the comparison of pool blocks in the first test
// depends on.
EFI_STATUS Enumerate() {
  LIST_NODE List = EmptyList(List);
  const EFI_STATUS Status = BdsLibEnumerateBootOptions(List);
  EXPECT_EQ(OptionsOf(List).Count(), StoredOrder().size());
  FreeOptionRecords(List);
  return Status;
}

// Numbers follow the order of the names: three removable devices take 0 to 2, fixed drives 3 to 7,
// the file system without a drive 8, the two network entries 9 and A, and the shell B. A repeated
// name gets a counter from its second use on, even across the groups, as "EFI USB Device 1" shows.
TEST_F(Enumeration, EveryKindOfDeviceIsNamedAndRemovableOnesComeFirst) {
  AddVolumeFile(SHELL_APP_FILE_GUID, EFI_FV_FILETYPE_APPLICATION, EFI_SECTION_PE32, Image("shell"));
  AddLoadFile(CARD);
  AddLoadFile(CARD / IPV4_DEVICE_PATH{});
  AddFileSystem(PciPath(9), {{DEFAULT_LOADER, Image("loader")}});
  AddDrive(DISK);
  AddDrive(PciPath(2) / SATA_DEVICE_PATH{});
  AddDrive(PciPath(4) / SCSI_DEVICE_PATH{});
  AddDrive(PciPath(5) / USB_DEVICE_PATH{} / USB_DEVICE_PATH{} / DEVICE_LOGICAL_UNIT_DEVICE_PATH{});
  AddDrive(PciPath(6) / I2O_DEVICE_PATH{});
  AddDrive(PciPath(1, 1) / ATAPI_DEVICE_PATH{.SlaveMaster = 1}, Medium::Removable);
  AddDrive(PciPath(1) / AcpiNode(PNP_FLOPPY), Medium::Removable);
  AddDrive(PciPath(5) / USB_DEVICE_PATH{.ParentPortNumber = 1}, Medium::Removable);
  // Drives that must get no option despite their loader: two partitions, a device whose path has
  // no messaging node, and a drive on the network card. CARD is still listed once, for its load
  // file.
  for (const TestPath& Nameless : {DISK / HARDDRIVE_DEVICE_PATH{}, DISK / CDROM_DEVICE_PATH{}, PciPath(7), CARD}) {
    AddDrive(Nameless);
    AddFileSystem(Nameless, {{DEFAULT_LOADER, Image("loader")}});
  }

  // Taken after the setup, so that a difference later on is memory that the enumeration has not
  // given back.
  const UINTN Blocks = LivePoolBlocks();
  EXPECT_SUCCESS(Enumerate());
  EXPECT_EQ(LivePoolBlocks(), Blocks);
  EXPECT_THAT(BootDescriptions(),
              ElementsAre("EFI DVD/CDROM", "EFI Floppy", "EFI USB Device", "EFI Hard Drive", "EFI Hard Drive 1",
                          "EFI SCSI Device", "EFI USB Device 1", "EFI Misc Device", "EFI Non-Block Boot Device",
                          "EFI Network", "EFI Network 1", "EFI Internal Shell"));
  EXPECT_EQ(Stored(u"Boot0003"), OptionValue(u"EFI Hard Drive", DISK.Value()));
  EXPECT_SUCCESS(Boot(*ReadOptionRecord(u"Boot000B")));
}

// A machine without devices yields an error, and that run does not count as done, since the next
// one still finds DISK. The third run reads what is stored and does not notice CARD. A changed
// language brings a full run that renames the old entry instead of adding a second one, so the
// numbers are 0 and 1.
TEST_F(Enumeration, ItIsRepeatedOnlyForAnotherLanguage) {
  EXPECT_EQ(Enumerate(), EFI_OUT_OF_RESOURCES);
  AddDrive(DISK);
  Enumerate();
  AddLoadFile(CARD);
  Enumerate();
  EXPECT_THAT(BootDescriptions(), ElementsAre("EFI Hard Drive"));

  Store(PLATFORM_LANG_VARIABLE, TextBytes("fr-FR"));
  Enumerate();
  EXPECT_THAT(BootDescriptions(), ElementsAre("fr-FR: EFI Hard Drive", "fr-FR: EFI Network"));
  EXPECT_THAT(StoredOrder(), ElementsAre(0, 1));
}

TEST_F(Enumeration, ALanguageThatCannotBeComparedOrNotedMeansAFullRun) {
  Enumerate();
  // From here on the language of the last run cannot be updated, so it must not be relied on for
  // skipping a run.
  RefuseVariableWrites(EFI_OUT_OF_RESOURCES, u"LastEnumLang");
  // A normal language, one without its terminator, and an empty value. Each round adds one device,
  // and the growing order proves that the run was a full one.
  for (UINT8 Slot = 0; const ByteVector& Language : {TextBytes("en-US"), ByteVector{'e', 'n'}, ByteVector{}}) {
    Store(PLATFORM_LANG_VARIABLE, Language);
    AddLoadFile(PciPath(++Slot));
    Enumerate();
    EXPECT_EQ(StoredOrder().size(), Slot);
  }
}

TEST_F(Enumeration, AnOptionThatWasTakenOutOfTheOrderIsListedAgain) {
  AddDrive(DISK);
  AddLoadFile(CARD);
  // Both 0x20 and 0x30 lead to DISK, but neither is in the order. The enumeration puts back 0x30,
  // whose name is the one it would give itself, and leaves the user's entry unlisted. The total of
  // three shows that no duplicate was created.
  StoreBootOption(0x20, u"The user's own", DISK);
  StoreBootOption(0x30, u"EFI Hard Drive", DISK);
  StoreBootOption(0x40, u"EFI Network", CARD);
  StoreOrder({0x40});
  Enumerate();
  EXPECT_THAT(StoredOrder(), ElementsAre(0x40, 0x30));
  EXPECT_EQ(StoredOptionNumbers(ParseBootOptionName).size(), 3);
}

TEST_F(Enumeration, AFileSystemWithoutALoaderLosesItsOption) {
  AddFileSystem(PciPath(9));
  StoreBootOption(0, u"No loader", PciPath(9));
  StoreOrder({0});
  // The option was the only one, so deleting it leaves nothing to list and the enumeration reports
  // an error.
  EXPECT_EQ(Enumerate(), EFI_OUT_OF_RESOURCES);

  StoreBootOption(0, u"No loader", PciPath(9));
  StoreBootOption(1, u"Other", DISK);
  Store(u"Boot0002", ByteVector(9));
  // Besides the option to delete, the order holds 7, which has no variable, and the malformed 2
  // twice. All of them are cleared out in the same pass, and the variable of 2 goes as well.
  StoreOrder({1, 7, 2, 2, 0});
  EXPECT_SUCCESS(DeleteBootOptionOfHandle(DeviceAt(PciPath(9))));
  EXPECT_THAT(StoredOrder(), ElementsAre(1));
  EXPECT_EQ(StoredOptionNumbers(ParseBootOptionName).size(), 1);
}

TEST_F(Enumeration, ThePruneKeepsWhatMayStillBoot) {
  constexpr EFI_GUID FILE{1};
  AddVolumeFile(FILE, EFI_FV_FILETYPE_APPLICATION, EFI_SECTION_PE32, Image("file"));
  AddLoadFile(CARD);
  // DISK appears when its controller is connected, so the prune must connect a path before it
  // judges it. The flag keeps a second connect from adding the drive again.
  OnConnect(PciPath(1, 1), [Once = true](auto*) mutable { std::exchange(Once, false) ? AddDrive(DISK) : void(); });
  const TestPath Gone = PciPath(9);
  // Each path with whether its option survives. A missing device alone is dropped, but with a file
  // path or a USB class and partition behind it the option is kept. A partition node may stand
  // alone if it is complete. Legacy paths are left to others. A firmware file must be named by its
  // present volume.
  const std::pair<TestPath, bool> CASES[] = {
      {Gone, false},
      {DISK, true},
      {CARD, true},
      {CARD / FileNode(u"\\a.efi"), false},
      {Gone / FileNode(u"\\a.efi"), true},
      {Gone / USB_CLASS_DEVICE_PATH{} / HARDDRIVE_DEVICE_PATH{}, true},
      {HARDDRIVE_DEVICE_PATH{}, true},
      {CutShort(HARDDRIVE_DEVICE_PATH{}), false},
      {BBS_BBS_DEVICE_PATH{}, true},
      {TestPath::Of(VolumeFilePath(FILE).get()), true},
      {Gone / MEDIA_FW_VOL_FILEPATH_DEVICE_PATH{.FvFileName = FILE}, false},
  };
  // In front stand an entry without an option, a malformed option listed twice, and the number that marks a gap.
  Store(u"Boot0081", ByteVector(9));
  StoreBootOption(0xFFFF, u"", DISK);
  std::vector<UINT16> Order{0x80, 0x81, 0x81, 0xFFFF};
  std::vector<UINT16> Kept;
  for (UINT16 Number = 0; Number < std::size(CASES); ++Number) {
    StoreBootOption(Number, u"", CASES[Number].first);
    Order.push_back(Number);
    // Collected in the order of the table, so the comparison also proves that the prune does not
    // rearrange what it keeps.
    if (CASES[Number].second) {
      Kept.push_back(Number);
    }
  }
  StoreOrder(Order);

  EXPECT_SUCCESS(PruneEfiBootOptions());
  EXPECT_EQ(StoredOrder(), Kept);
  // One variable outlives its place in the order, so there is one more than the entries kept.
  EXPECT_EQ(StoredOptionNumbers(ParseBootOptionName).size(), Kept.size() + 1);
}

// A read error does not prove that the option is missing or malformed. Its entry must stay,
// although the device it names is gone and it would otherwise be deleted.
TEST_F(Enumeration, AnOptionThatCannotBeReadStopsThePrune) {
  StoreBootOption(0, u"Gone", PciPath(9));
  StoreOrder({0});
  // Static, so that the lambda can call the real service without a capture. Just the read of
  // Boot0000 fails, and all others pass through.
  static const auto GetVariable = gRT->GetVariable;
  gRT->GetVariable = [](const CHAR16* Name, auto... Rest) {
    return StrCompare(Name, u"Boot0000") == 0 ? EFI_DEVICE_ERROR : GetVariable(Name, Rest...);
  };
  EXPECT_EQ(PruneEfiBootOptions(), EFI_OUT_OF_RESOURCES);
  EXPECT_THAT(StoredOrder(), ElementsAre(0));
}

TEST_F(Enumeration, TheMediaCheckWantsACableOrALoader) {
  for (const bool HasCable : {false, true}) {
    const TestPath Card = PciPath(HasCable ? 5 : 6);
    // Held by reference because the changes to the mode below must reach the simulated card
    // itself.
    EFI_SIMPLE_NETWORK_MODE& Mode = AddNetworkCard(Card, HasCable);
    AddLoadFile(Card / IPV4_DEVICE_PATH{});
    for (const EFI_SIMPLE_NETWORK_STATE State : {EfiSimpleNetworkStopped, EfiSimpleNetworkInitialized}) {
      Mode.State = State;
      EXPECT_EQ(BdsLibIsValidEfiBootPath(Card / IPV4_DEVICE_PATH{}, /*CheckMedia=*/true), HasCable);
      // Reading the cable state may require starting the card, so the check has to put it back
      // into the state it found.
      EXPECT_EQ(Mode.State, State);
    }
    // A card that cannot report its cable counts as bootable, even in the round without one.
    Mode.MediaPresentSupported = false;
    EXPECT_TRUE(BdsLibIsValidEfiBootPath(Card / IPV4_DEVICE_PATH{}, /*CheckMedia=*/true));
  }

  AddDrive(DISK);
  // With the media check a drive alone is not enough: the answer turns true once a default loader
  // can be found on it.
  EXPECT_FALSE(BdsLibIsValidEfiBootPath(DISK, /*CheckMedia=*/true));
  AddFileSystem(DISK, {{DEFAULT_LOADER, Image("loader")}});
  EXPECT_TRUE(BdsLibIsValidEfiBootPath(DISK, /*CheckMedia=*/true));
}

}  // namespace
