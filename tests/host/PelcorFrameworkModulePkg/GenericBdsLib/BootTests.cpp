// A boot attempt, the driver options, and the feedback of memory types.

#include <Guid/MemoryTypeInfo.h>
#include <Library/EventLib.h>
#include <Library/GenericBdsLib/Boot.h>
#include <Library/HobLib.h>
#include <Protocol/BootPlatform.h>
#include <Protocol/LoadedImage.h>

#include "GenericBdsLib/MemoryTypeFeedback.h"
#include "Support/BootTest.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using Booting = BootTest;

// PCI device 1, function 1, with a zeroed ATAPI node behind it. Nothing exists at this path until
// a test adds a drive, a file system or a load file there.
const TestPath DISK = PciPath(1, 1) / ATAPI_DEVICE_PATH{};

TestPath Partition(UINT32 Number) {
  return DISK / HARDDRIVE_DEVICE_PATH{.PartitionNumber = Number};
}

// Takes the recorded codes out of gStatusCodes and leaves it empty, so a call returns just what
// was reported since the call before. A test with two boots relies on this to tell their codes
// apart.
std::vector<UINT64> ReportedCodes() {
  std::vector<UINT64> Codes;
  for (const REPORTED_CODE& Code : std::exchange(gStatusCodes, {})) {
    // The type is widened first because shifting a 32-bit value by 32 is undefined. Type 1 with
    // value 0x03051001 becomes 0x1'0305'1001.
    Codes.push_back(UINT64{Code.Type} << 32 | Code.Value);
  }
  return Codes;
}

TEST_F(Booting, TheImageFindsTheMachinePreparedForIt) {
  // Static, because the lambdas below are stored as plain function pointers and so cannot capture
  // a local variable.
  static std::vector<std::string> Steps;
  const ACPI_S3_PREPARE_PROTOCOL S3{[](auto*, void*) { return Steps.emplace_back("S3"), EFI_SUCCESS; }};
  // The logo call fails on purpose: Boot must still return success, as the image itself did.
  const BOOT_LOGO_AREA_PROTOCOL Logo{[](auto*, auto*, auto...) { return Steps.emplace_back("no logo"), EFI_ABORTED; }};
  InstallOnNewHandle(&S3, &Logo);
  EFI_EVENT Ready = nullptr;
  ReadyToBootEventCreateEx(
      TPL_CALLBACK, [](EFI_EVENT, void*) { Steps.emplace_back("ready"); }, nullptr, &Ready);
  // Records the timeout as text, so the list of steps shows both calls: 300 just before the image
  // runs and 0 after it has returned.
  gBS->SetWatchdogTimer = [](UINTN Seconds, auto...) { return Steps.push_back(std::to_string(Seconds)), EFI_SUCCESS; };

  // The body runs inside Boot, so it sees the state that exists just while the image is running.
  // BootCurrent, for example, is set here but is empty again once Boot has returned.
  AddFileSystem(DISK)[u"\\a.efi"] = NativeImage([](EFI_HANDLE Self) {
    const auto* Loaded = ProtocolOn<EFI_LOADED_IMAGE_PROTOCOL>(Self);
    EXPECT_EQ(ToVector(BytesAt(Loaded->LoadOptions, Loaded->LoadOptionsSize)), TextBytes(u"quiet"));
    EXPECT_EQ(Loaded->ParentHandle, nullptr);
    // The option number 0x0012 is stored as two bytes, the low one first.
    EXPECT_THAT(Stored(BOOT_CURRENT_VARIABLE), ElementsAre(0x12, 0));
    EXPECT_EQ(AttributesOf(BOOT_CURRENT_VARIABLE), VARIABLE_BS_RT);
    Steps.emplace_back("image");
    return EFI_SUCCESS;
  });
  // The last argument is the optional data of the option, which the image above must receive
  // unchanged as its load options.
  Store(u"Boot0012", OptionValue(u"Linux", (DISK / FileNode(u"\\a.efi")).Value(), 1, TextBytes(u"quiet")));

  EXPECT_SUCCESS(Boot(*ReadOptionRecord(u"Boot0012")));
  EXPECT_THAT(Steps, ElementsAre("S3", "ready", "300", "image", "0", "no logo"));
  EXPECT_THAT(ReportedCodes(), ElementsAre(0x1'0305'1001, 0x1'0305'8000, 0x1'0305'8001));
  EXPECT_THAT(Host::gMachine.DebugLog, HasSubstr("Booting Linux\r\n"));
  EXPECT_EQ(Stored(BOOT_CURRENT_VARIABLE), ByteVector{});
}

// Two failures are told apart by their last code: the value ends in 1002 when nothing could be
// loaded and in 1003 when an image ran and returned an error. Both carry the type 0x40000002
// instead of 1.
TEST_F(Booting, FailuresAreReportedAndAMadeUpOptionIsNotCurrent) {
  EXPECT_EQ(BootPath(DISK), EFI_NOT_FOUND);
  EXPECT_THAT(ReportedCodes(), ElementsAre(0x1'0305'1001, 0x1'0305'8000, 0x4000'0002'0305'1002));
  EXPECT_THAT(Host::gMachine.DebugLog, HasSubstr("Image Load Status = Not Found\r\n"));

  // An option exists, but for another path. Booting DISK by its path must therefore leave
  // BootCurrent unset while the image runs.
  StoreBootOption(0, u"Another path", PciPath(9));
  AddLoadFile(DISK, NativeImage([](EFI_HANDLE) {
                EXPECT_EQ(Stored(BOOT_CURRENT_VARIABLE), ByteVector{});
                return EFI_ABORTED;
              }));
  EXPECT_EQ(BootPath(DISK), EFI_ABORTED);
  EXPECT_EQ(ReportedCodes().back(), 0x4000'0002'0305'1003);
}

TEST_F(Booting, ADeviceBootsTheFirstDefaultFileThatIsAnApplicationForThisMachine) {
  ByteVector ForIa32 = Image("IA-32");
  // The machine field is the first one after the four-byte PE signature, which in these images
  // directly follows the DOS header. Overwriting its two bytes makes the image one for a foreign
  // machine.
  CopyMem(&ForIa32[sizeof(IMAGE_DOS_HEADER) + sizeof(UINT32)], &IMAGE_FILE_MACHINE_I386, sizeof(UINT16));
  // One file for each partition, in the order of the search. The first four must be passed over:
  // wrong machine, a driver, a file cut off after 100 bytes, and 1024 zero bytes. "first" is then
  // started, and "second" must not be reached.
  const ByteVector FILES[] = {
      ForIa32,
      Image("driver", EFI_SUCCESS, IMAGE_SUBSYSTEM_EFI_BOOT_SERVICE_DRIVER),
      ToVector(Bytes{ForIa32}.first(100)),
      ByteVector(1024),
      Image("first"),
      Image("second"),
  };
  // A bootable file on a device that was not asked for. If it appeared in Started, the search
  // would have left DISK.
  AddFileSystem(PciPath(2), {{DEFAULT_LOADER, Image("other device")}});
  AddDrive(DISK);
  // The partitions come into being when DISK is connected, so a boot that searched before
  // connecting would find none.
  OnConnect(DISK, [&](auto*) {
    for (UINT32 Number = 0; Number < std::size(FILES); ++Number) {
      AddFileSystem(Partition(Number), {{DEFAULT_LOADER, FILES[Number]}});
    }
  });
  EXPECT_SUCCESS(BootPath(DISK));
  EXPECT_THAT(Started, ElementsAre("first"));
  // Rejected files have to be closed as well as the one that was started.
  EXPECT_EQ(OpenFileCount(), 0);
}

// The path names port 1 while the device sits at port 2 of the same controller, and it still
// boots. The second path names the right port but another controller, which is not accepted as a
// match.
TEST_F(Booting, AUsbDeviceIsFoundAtAnotherPortOfItsController) {
  DeviceAt(PciPath(4));
  AddFileSystem(PciPath(4) / USB_DEVICE_PATH{.ParentPortNumber = 2}, {{DEFAULT_LOADER, Image("moved")}});
  EXPECT_SUCCESS(BootPath(PciPath(4) / USB_DEVICE_PATH{.ParentPortNumber = 1}));
  EXPECT_EQ(BootPath(PciPath(5) / USB_DEVICE_PATH{.ParentPortNumber = 2}), EFI_NOT_FOUND);
}

TEST_F(Booting, AShellOptionFollowsTheFileToItsVolume) {
  AddVolumeFile(SHELL_APP_FILE_GUID, EFI_FV_FILETYPE_APPLICATION, EFI_SECTION_PE32, Image("shell"));
  const MEDIA_FW_VOL_FILEPATH_DEVICE_PATH Shell{.FvFileName = SHELL_APP_FILE_GUID};
  const TestPath OldVolume = MEMMAP_DEVICE_PATH{};
  const TestPath Right = TestPath::Of(VolumeFilePath(SHELL_APP_FILE_GUID).get());

  EXPECT_SUCCESS(BootPath(Right));
  // The shortened file node cannot hold a whole file name, so there is nothing to look up in the
  // present volume. Neither this attempt nor the direct boot before it may store an option.
  EXPECT_EQ(BootPath(OldVolume / CutShort(Shell, 4)), EFI_NOT_FOUND);
  EXPECT_THAT(StoredOrder(), ElementsAre());

  // The record gets its own copy of the path because Boot replaces it: afterwards it holds the
  // path in the present volume, and an option with that path has been stored as Boot0000.
  BDS_OPTION_RECORD Moved{.DevicePath = DevicePathDuplicate(OldVolume / Shell)};
  EXPECT_SUCCESS(Boot(Moved));
  EXPECT_EQ(TestPath::Of(Moved.DevicePath.get()), Right);
  EXPECT_EQ(Stored(u"Boot0000"), OptionValue(u"EFI Internal Shell", Right.Value()));
}

// The number is still there after the failed attempt, unlike after an image has been started and
// has returned, where BootCurrent ends up empty.
TEST_F(Booting, ALegacyOptionIsUnsupportedWithoutALegacyBiosAndStaysCurrent) {
  StoreBootOption(5, u"Floppy", BBS_BBS_DEVICE_PATH{});
  EXPECT_EQ(Boot(*ReadOptionRecord(u"Boot0005")), EFI_UNSUPPORTED);
  EXPECT_THAT(Stored(BOOT_CURRENT_VARIABLE), ElementsAre(5, 0));
}

TEST_F(Booting, OnlyActiveDriversAreStartedAndOneMayAskForAReconnect) {
  constexpr UINT16 DRIVER = IMAGE_SUBSYSTEM_EFI_BOOT_SERVICE_DRIVER;
  // Just the last entry may start. The others fail for one reason each: not active, an application
  // instead of a driver, and an empty file. The inactive one also asks for a reconnect, which must
  // be ignored along with it.
  const std::pair<UINT32, ByteVector> OPTIONS[] = {
      {LOAD_OPTION_FORCE_RECONNECT, Image("inactive", EFI_SUCCESS, DRIVER)},
      {LOAD_OPTION_ACTIVE, Image("application")},
      {LOAD_OPTION_ACTIVE, {}},
      {LOAD_OPTION_ACTIVE, Image("driver", EFI_SUCCESS, DRIVER)},
  };
  LIST_NODE List = EmptyList(List);
  for (UINT8 Slot = 0; const auto& [Attributes, File] : OPTIONS) {
    AddFileSystem(PciPath(++Slot), {{u"\\d.efi", File}});
    // The same variable is overwritten in each round. That works because its content is read into
    // a record of the list before the next round begins.
    Store(u"Driver0000", OptionValue(u"", (PciPath(Slot) / FileNode(u"\\d.efi")).Value(), Attributes));
    BdsLibLoadOptionToRecord(List, u"Driver0000");
  }
  // This device belongs to none of the options, so its being connected shows that a general
  // reconnect took place.
  OnConnect(PciPath(9), [&](auto*) { Started.emplace_back("reconnect"); });

  BdsLibStartDriverOptions(List);
  // The first pass has started "driver" without a reconnect. With the flag set on its record, the
  // second pass starts it again and reconnects afterwards.
  OptionsOf(List).Last()->OptionAttributes |= LOAD_OPTION_FORCE_RECONNECT;
  BdsLibStartDriverOptions(List);
  EXPECT_THAT(Started, ElementsAre("driver", "driver", "reconnect"));
}

class MemoryTypes : public BootTest {
 protected:
  static constexpr CHAR16 VARIABLE[] = u"MemoryTypeInformation";
  using TABLE = std::array<MEMORY_TYPE_INFO_ENTRY, 6>;

  // Type 5 is missing from the table of what is in use.
  static TABLE Plan(UINT32 Exceeded, UINT32 Oversized, UINT32 Tiny) {
    // Pairs of memory type and page count, closed by an entry of type EfiMaxMemoryType. Types 4
    // and 5 are the same in every plan: zero pages stay zero, and a type without a usage figure
    // keeps its count.
    return {{{1, Exceeded}, {2, Oversized}, {3, Tiny}, {4, 0}, {5, 2}, {EfiMaxMemoryType, 0}}};
  }

  // Supplies both sides of the comparison: the plan as a HOB and the actual usage as a
  // configuration table. The table is installed by address, so it is a member that lives as long
  // as the fixture.
  MemoryTypes() {
    AppendGuidHob(MEMORY_TYPE_INFO_VENDOR_GUID, BytesOf(Plan(384, 384, 1)));
    gBS->InstallConfigurationTable(&MEMORY_TYPE_INFO_VENDOR_GUID, &Used);
  }

  static ByteVector FeedBackIn(EFI_BOOT_MODE BootMode) {
    HobListGet()->BootMode = BootMode;
    FeedBackMemoryTypeUsage();
    return Stored(VARIABLE, MEMORY_TYPE_INFO_VENDOR_GUID);
  }

  // Listed in the reverse order of the plan, so entries have to be matched by type and not by
  // position.
  TABLE Used{{{4, 0}, {3, 2}, {2, 200}, {1, 400}, {EfiMaxMemoryType, 0}}};
};

// Type 1 used 400 pages of 384 and grows to 400 plus a quarter, 500. Type 3 used 2 of 1 and is
// raised to 4. Type 2 used 200 of 384: it keeps 384 in a full configuration and shrinks to 250,
// again usage plus a quarter, with default settings. Recovery mode writes nothing.
TEST_F(MemoryTypes, ThePlanGrowsAndShrinksOnlyWithDefaultSettings) {
  EXPECT_EQ(FeedBackIn(BOOT_IN_RECOVERY_MODE), ByteVector{});
  EXPECT_EQ(FeedBackIn(BOOT_WITH_FULL_CONFIGURATION), ToVector(BytesOf(Plan(500, 384, 4))));
  // The columns are type, planned, used and next pages in hexadecimal: 384, 400 and 500.
  EXPECT_THAT(Host::gMachine.DebugLog, HasSubstr("  01    00000180  00000190  000001F4\r\n"));
  EXPECT_EQ(FeedBackIn(BOOT_WITH_DEFAULT_SETTINGS), ToVector(BytesOf(Plan(500, 250, 4))));
  EXPECT_THAT(gResets, ElementsAre());
}

TEST_F(MemoryTypes, OnlyAChangeIsWrittenAndResetsWhenThatIsSwitchedOn) {
  PcdWarmResetOnTypeChange = true;
  FeedBackIn(BOOT_WITH_FULL_CONFIGURATION);
  // A one-byte marker that a further write would replace. It survives the second run, and one
  // reset is recorded for both runs together, so the second run found no change.
  Store(VARIABLE, ByteVector{7}, VARIABLE_NV_BS_RT, MEMORY_TYPE_INFO_VENDOR_GUID);
  EXPECT_EQ(FeedBackIn(BOOT_WITH_FULL_CONFIGURATION), ByteVector{7});
  EXPECT_THAT(gResets, ElementsAre(EfiResetWarm));
}

}  // namespace
