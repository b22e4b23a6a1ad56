// The file explorer, on a FAT volume.

#include <Guid/SetupFormSets.h>
#include <Library/HiiLib.h>
#include <Protocol/SimpleFileSystem.h>

#include "Halvane/BootMaint/FileMenus.h"
#include "MaintenanceTest.h"
#include "Storage/Storage.h"
#include "Support/LegacyBios.h"
#include "Support/RamDisk.h"

namespace Halvane {
namespace {

class Explorer : public MaintenanceTest {
 protected:
  Explorer() { Storage::Install(); }

  DiskImage Volume() {
    const ByteVector Loader = Image("loader");
    const std::string File{Loader.begin(), Loader.end()};
    return DiskImage::Fat({{"os/a.EFI", File}, {"os/b.txt", ""}, {"os/c.Efi.old", ""}, {"os/deep/d.efi", ""}}, 12,
                          "TOOLS");
  }

  TestPath PathOf(const CHAR16* Name) const {
    return TestPath::Of(DevicePathOfHandle(Disk.FileSystem())) / FileNode(Name);
  }

  RamDisk Disk{Volume()};
};

TEST_F(Explorer, ListsDirectoriesThenImagesAndBootsTheChosenOne) {
  Choose({"Boot From File", "TOOLS,", "<os>"});
  Console.ExpectNoText("b.txt").Check([&] {
    const Names Listing{"<.>", "<..>", "<deep>", "a.EFI", "c.Efi.old"};
    const UINTN Top = Console.Find(Listing[0]).value().Row;
    for (UINTN Line = 0; Line < Listing.size(); ++Line) {
      EXPECT_NE(Console.Row(Top + Line).find(Listing[Line]), std::string::npos) << Console.Text();
    }
  });
  Choose({"<deep>", "<..>", "<.>", "c.Efi.old", "a.EFI"});
  Console.ExpectText("File Explorer").Press(KEY_ESC).ExpectText("Reset System");
  Visit();
  EXPECT_EQ(Started, Names{"loader"});
}

TEST_F(Explorer, AddsABootOptionWithTheLongestDescription) {
  const std::u16string Description(75, u'x');
  Choose({"Boot Options", "Add Boot Option", "TOOLS,", "<os>", "<deep>", "<..>", "a.EFI"});
  Fill("Input the description", Description);
  Fill("Input Optional Data", u"abc");
  CommitRefusedThenAccepted(u"Boot0001", [] { EXPECT_EQ(StoredOrder().size(), 1U); });
  Visit();
  EXPECT_EQ(StoredOrder(), (std::vector<UINT16>{0, 1}));
  EXPECT_EQ(Stored(u"Boot0001"),
            OptionValue(Description.c_str(), PathOf(u"\\os\\a.EFI").Value(), 1, TextBytes(u"abc")));
}

TEST_F(Explorer, ADriverOptionReconnectsByDefaultAndMayNameALoadFileDevice) {
  const LegacyBios Bios;
  AddLoadFile(PciPath(3));
  const auto Describe = [&] {
    Choose({"Driver Options", "Add Driver Option", "Add Driver Option Using File"});
    Console.ExpectNoText("Boot Legacy");
    Choose("Load File [");
  };
  Describe();
  Choose(DISCARD);
  Describe();
  Choose(COMMIT);
  Visit();
  EXPECT_EQ(StoredOrder(DRIVER_ORDER_VARIABLE), std::vector<UINT16>{0});
  EXPECT_EQ(Stored(u"Driver0000"), OptionValue(u"Driver0000", PciPath(3).Value(), 3));
}

TEST_F(Explorer, AVolumeThatIsGoneLeavesAPageThatDoesNothing) {
  Choose({"Boot From File", "TOOLS,", "<os>"});
  Console.Check([&] { Disk.Disconnect(); });
  Choose({"<deep>", "a.EFI"});
  Console.Press(KEY_ESC).ExpectText("Reset System");
  Visit();
  EXPECT_TRUE(Started.empty());
}

TEST_F(Explorer, AFileOfAListingThatIsGoneCannotBecomeAnOption) {
  Choose({"Boot Options", "Add Boot Option", "TOOLS,", "<os>", "a.EFI"});
  Console.ExpectText(COMMIT).Press(KEY_ESC).Check([&] { Disk.Disconnect(); });
  Choose({"<deep>", "c.Efi.old"});
  Console.ExpectText("File Explorer").ExpectNoText(COMMIT);
  Visit();
}

TEST_F(Explorer, AVolumeIsNamedByItsLabelHoweverLongOrByWhatIsMissing) {
  static std::optional<std::u16string> Label;
  EFI_SIMPLE_FILE_SYSTEM_PROTOCOL FileSystem{.OpenVolume = [](auto*, EFI_FILE_PROTOCOL** Root) {
    static EFI_FILE_PROTOCOL Directory{};
    Directory.Close = [](auto*) { return EFI_SUCCESS; };
    Directory.GetInfo = [](auto*, const EFI_GUID*, UINTN* Size, void* Buffer) {
      if (!Label) {
        return EFI_DEVICE_ERROR;
      }
      const UINTN Needed = StrSize(Label->c_str());
      if (std::exchange(*Size, Needed) < Needed) {
        return EFI_BUFFER_TOO_SMALL;
      }
      CopyMem(Buffer, Label->c_str(), Needed);
      return EFI_SUCCESS;
    };
    *Root = &Directory;
    return EFI_SUCCESS;
  }};
  EFI_HANDLE Handle = DeviceAt(PciPath(9));
  ASSERT_SUCCESS(InstallProtocols(Handle, &FileSystem));

  const std::pair<std::optional<std::u16string>, std::u16string> Cases[] = {
      {std::nullopt, u"NO FILE SYSTEM INFO, [PciRoot(0x0)/Pci(0x9,0x0)]"},
      {u"", u"NO VOLUME LABEL, [PciRoot(0x0)/Pci(0x9,0x0)]"},
      {std::u16string(300, u'x'), std::u16string(239, u'x')},
  };
  for (const auto& [Given, Shown] : Cases) {
    Label = Given;
    FileMenu Menu;
    ASSERT_SUCCESS(FsRootMenuBuild(Menu));
    EXPECT_EQ(Menu.back().Label.DisplayString.get(), Shown);
  }
}

TEST_F(Explorer, OnlyRemovableDrivesAreReadToFindANewMedium) {
  for (const bool Removable : {false, true}) {
    Disk.Medium.RemovableMedia = Removable;
    Disk.Reads.clear();
    FileMenu Menu;
    ASSERT_SUCCESS(FsRootMenuBuild(Menu));
    EXPECT_EQ(Disk.Reads.size(), Removable ? 1U : 0U);
  }
}

TEST_F(Explorer, AVisitLeavesNothingBehind) {
  std::vector<UINTN> Blocks;
  for (int Round = 0; Round < 2; ++Round) {
    Choose({"Boot Options", "Change Boot Order", DISCARD, "Add Boot Option", "TOOLS,", "<os>", "a.EFI"});
    Fill("Input the description", u"Not wanted");
    Choose(DISCARD);
    Console.Press(KEY_ESC);
    EXPECT_TRUE(Visit());
    Blocks.push_back(LivePoolBlocks());
  }
  EXPECT_EQ(Blocks[1], Blocks[0]);
  EXPECT_EQ(HiiHandlesGet(&SETUP_FILE_BROWSE_FORMSET_GUID), nullptr);
}

TEST_F(Explorer, JoiningANameResolvesTheDotsBeforeIt) {
  const std::array<const CHAR16*, 3> Cases[] = {
      {u"\\", u"x", u"\\x"},        {u"\\a\\b", u"..", u"\\a\\b\\.."}, {u"\\a\\b\\..", u"c", u"\\a\\c"},
      {u"\\a\\.", u"b", u"\\a\\b"}, {u"\\a\\..", u"b", u"\\b"},        {u"\\..", u"b", u"\\b"},
  };
  for (const auto& [Directory, Name, Joined] : Cases) {
    EXPECT_EQ(std::u16string{PathNameJoin(Directory, Name).get()}, Joined);
  }
}

}  // namespace
}  // namespace Halvane
