// The order of the devices of a legacy BIOS.

#include "MaintenanceTest.h"
#include "Support/LegacyBios.h"

namespace Halvane {
namespace {

ByteVector DiskOrder(const std::vector<UINT16>& Disks) {
  return LegacyDevOrderValue({{{}, Disks, {18}, {}, {}}});
}

void StoreDeviceOrder(const ByteVector& Value) {
  Store(LEGACY_DEV_ORDER_VARIABLE, Value, VARIABLE_NV_BS_RT, LEGACY_ORDER_VENDOR_GUID);
}

ByteVector StoredDeviceOrder() {
  return Stored(LEGACY_DEV_ORDER_VARIABLE, LEGACY_ORDER_VENDOR_GUID);
}

// In boot order, with a minus sign before those that are inactive.
Names OptionStates() {
  Names States = BootDescriptions();
  for (UINTN Place = 0; const UINT16 Number : StoredOrder()) {
    const bool Active = (StoredOption { BootOptionName(Number) } -> Attributes & LOAD_OPTION_ACTIVE) != 0;
    States[Place++].insert(0, Active ? "" : "-");
  }
  return States;
}

class LegacyPages : public MaintenanceTest {
 protected:
  LegacyPages() {
    Bios.Plug(17, BBS_TYPE_HARDDRIVE, "Ash");
    Bios.Plug(18, BBS_TYPE_CDROM, "Disc");
    Bios.Plug(19, BBS_TYPE_HARDDRIVE, "Beech");
    Bios.Plug(20, BBS_TYPE_HARDDRIVE, "Cedar");
  }

  void OpenDiskPage() { Choose({"Boot Options", "Set Legacy HardDisk Drive Order"}); }

  void ExpectPlaces(const Names& Devices) {
    Console.Check([=, this] {
      const UINTN Top = Console.Find("HardDisk Drive #00 ").value().Row;
      for (UINTN Place = 0; Place < Devices.size(); ++Place) {
        EXPECT_NE(Console.Row(Top + Place).find("<" + Devices[Place] + ">"), std::string::npos) << Console.Text();
      }
    });
  }

  LegacyBios Bios{24};
};

TEST_F(LegacyPages, EveryChoiceLeavesAConsistentOrder) {
  OpenDiskPage();
  const std::tuple<std::string, std::string, Names> Edits[] = {
      {"#00", "Cedar", {"Cedar", "Ash", "Beech"}},         {"#02", "Cedar", {"Ash", "Beech", "Cedar"}},
      {"#00", "Disabled", {"Beech", "Cedar", "Disabled"}}, {"#02", "Ash", {"Beech", "Cedar", "Ash"}},
      {"#01", "Disabled", {"Beech", "Ash", "Disabled"}},   {"#00", "Cedar", {"Cedar", "Ash", "Disabled"}},
  };
  for (const auto& [Place, Choice, Result] : Edits) {
    Pick("HardDisk Drive " + Place, Choice);
    ExpectPlaces(Result);
  }
  CommitRefusedThenAccepted(BOOT_ORDER_VARIABLE, [] {
    EXPECT_EQ(OptionStates(), (Names{"Ash", "Beech", "Cedar", "Disc"}));
  });
  Console.Check([] {
    EXPECT_EQ(StoredDeviceOrder(), DiskOrder({20, 17, 0xFF00 + 19}));
    EXPECT_EQ(OptionStates(), (Names{"Cedar", "Ash", "-Beech", "Disc"}));
  });

  Choose("Set Legacy HardDisk Drive Order");
  Pick("HardDisk Drive #02", "Beech");
  Choose(COMMIT);
  Visit();
  EXPECT_EQ(OptionStates(), (Names{"Cedar", "Ash", "Beech", "Disc"}));
}

TEST_F(LegacyPages, EachDeviceTypeHasAPageAndAGroupOfItsOwn) {
  Bios.Plug(21, BBS_TYPE_FLOPPY, "Flop");
  Bios.Plug(22, BBS_TYPE_EMBEDDED_NETWORK, "Wire");
  Bios.Plug(23, BBS_TYPE_BEV, "Card");
  Choose("Boot Options");
  for (const auto& [Link, Place] : {std::pair{"Legacy Floppy", "Floppy Drive #00"},
                                    {"Legacy CD-ROM", "ATAPI CDROM Drive #00"},
                                    {"Legacy NET", "NET Drive #00"},
                                    {"Legacy BEV", "BEV Drive #00"}}) {
    Choose(Link);
    Pick(Place, "Disabled");
    Choose(COMMIT);
  }
  Visit();
  EXPECT_EQ(StoredDeviceOrder(),
            LegacyDevOrderValue({{{0xFF00 + 21}, {17, 19, 20}, {0xFF00 + 18}, {0xFF00 + 22}, {0xFF00 + 23}}}));
}

TEST_F(LegacyPages, AGroupMovesAsOneInTheBootOrder) {
  Choose({"Boot Options", "Change Boot Order"});
  Console.ExpectText("<Ash>").ExpectNoText("<Beech>");
  Choose("Change the order");
  Console.Type(u"-").Press(KEY_ENTER);
  Choose(COMMIT);
  Visit();
  EXPECT_EQ(OptionStates(), (Names{"Disc", "Ash", "Beech", "Cedar"}));
}

TEST_F(LegacyPages, AGroupKeepsItsLengthAndTheDevicesThatThePageDoesNotList) {
  for (const ByteVector& Value : {DiskOrder({19}), DiskOrder({19, 17, 20, 5, 0xFF06})}) {
    Console.Check([=] { StoreDeviceOrder(Value); });
    OpenDiskPage();
    Choose({COMMIT, MAIN_PAGE});
    Console.Check([=] { EXPECT_EQ(StoredDeviceOrder(), Value); });
  }
  Visit();
}

TEST_F(LegacyPages, AGroupThatRunsPastTheValueIsAbsent) {
  const ByteVector Overlong{BBS_TYPE_HARDDRIVE, 0xF0, 0x00, 17, 0};
  Console.Check([&] { StoreDeviceOrder(Overlong); });
  OpenDiskPage();
  Choose(COMMIT);
  Console.ExpectText(COMMIT).ExpectNoText("#00");
  Visit();
  EXPECT_EQ(StoredDeviceOrder(), Overlong);
}

}  // namespace
}  // namespace Halvane
