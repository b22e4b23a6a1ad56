// The boot manager page, and the grouping of legacy options.

#include "SetupTest.h"

#include <Library/GenericBdsLib/Reset.h>

#include "Halvane/Pages/LegacyGroups.h"

namespace Halvane {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// With nothing stored under it.
constexpr UINT16 ABSENT = 0x99;

// Its description is its number.
void StoreLegacyOption(UINT16 Number, UINT16 Type, UINT16 TableIndex = 0, UINTN DataSize = 71) {
  const LEGACY_BOOT_OPTION_BBS_DATA Data{.TableIndex = TableIndex};
  Store(BootOptionName(Number),
        OptionValue(PoolFormat(u"%d", Number).get(), TestPath{BBS_BBS_DEVICE_PATH{.DeviceType = Type}}.Value(),
                    LOAD_OPTION_ACTIVE, BytesOf(Data).first(DataSize)));
}

class BootManager : public SetupTest {
 protected:
  void StoreLoader(UINT16 Number, const std::u16string& Name, UINT32 Attributes = LOAD_OPTION_ACTIVE,
                   EFI_STATUS Status = EFI_SUCCESS) {
    Files[u"\\" + Name] = Image({Name.begin(), Name.end()}, Status);
    StoreBootOption(Number, Name.c_str(), PciPath(1) / FileNode((u"\\" + Name).c_str()), Attributes);
  }

  void OpenAndExpect(std::vector<std::string> Options) {
    Options.insert(Options.begin(), "Boot Option Menu");
    Choose("Boot Manager").Check([=, this] {
      std::vector<std::string> Lines = MenuLines();
      Lines.resize(std::min(Lines.size(), Options.size()));
      EXPECT_EQ(Lines, Options) << Console.Text();
    });
  }

  FileMap& Files = AddFileSystem(PciPath(1));
};

TEST_F(BootManager, BootsTheChosenOneOfTheVisibleOptions) {
  StoreLoader(1, u"Hidden", LOAD_OPTION_ACTIVE | LOAD_OPTION_HIDDEN);
  StoreLoader(2, u"Good");
  StoreLoader(3, u"Inactive", 0);
  StoreLoader(4, u"Bad", LOAD_OPTION_ACTIVE, EFI_LOAD_ERROR);
  StoreOrder({1, ABSENT, 2, 3, 4});

  OpenAndExpect({"Good", "Bad"});
  Console.ExpectText("Device Path :").Press(KEY_ESC);
  Choose("Boot Manager");
  Choose("Bad").ExpectText("Boot Failed. Bad").ExpectText("Press any key to continue...").Press(KEY_SPACE);
  Choose("Boot Manager");
  Choose("Good").ExpectText("Select Language");
  RunSetup();
  EXPECT_THAT(Started, ElementsAre("Bad", "Good"));
}

TEST_F(BootManager, APendingResetComesBeforeABootButNotBeforeEsc) {
  StoreLoader(1, u"Good");
  StoreOrder({1});
  SetResetPending();
  gOnReset = Host::Stop;
  Choose("Boot Manager").Press(KEY_ESC);
  Choose("Boot Manager");
  Choose("Good").ExpectText("Press ENTER to reset").Press(KEY_ENTER);
  RunSetup();
  EXPECT_THAT(gResets, ElementsAre(EfiResetCold));
  EXPECT_THAT(Started, IsEmpty());
}

TEST_F(BootManager, LegacyOptionsStandUnderTheirTypes) {
  StoreLegacyOption(1, BBS_TYPE_HARDDRIVE);
  StoreLoader(2, u"Good");
  StoreLegacyOption(3, BBS_TYPE_BEV);
  StoreLegacyOption(4, BBS_TYPE_HARDDRIVE);
  StoreLegacyOption(5, 8);
  StoreOrder({1, 2, 3, 4, 5});
  OpenAndExpect({"Legacy Hard Drive", "1", "4", "Good", "Legacy BEV", "3", "Legacy Unknown Device", "5"});
  RunSetup();
}

using LegacyGroups = BootTest;

TEST_F(LegacyGroups, EachTypeGathersBehindItsFirstOption) {
  LegacyOptionsGroupByType();
  EXPECT_THAT(StoredOrder(), IsEmpty());

  // The tens tell the type.
  for (const UINT16 Number : {20, 21, 22, 30, 31, 80, 81}) {
    StoreLegacyOption(Number, Number / 10);
  }
  StoreBootOption(1, u"Other", PciPath(1));
  Store(BootOptionName(2), ByteVector{1, 2, 3});
  const std::pair<std::vector<UINT16>, std::vector<UINT16>> CASES[] = {
      {{20, 30, 21, 31, 22}, {20, 21, 22, 30, 31}},
      {{30, 20, 21, 31, 1, 22}, {30, 31, 20, 21, 22, 1}},
      {{ABSENT, 20, 2, 1, 21}, {ABSENT, 20, 21, 2, 1}},
      {{80, 1, 81}, {80, 1, 81}},
  };
  for (const auto& [Before, After] : CASES) {
    StoreOrder(Before);
    LegacyOptionsGroupByType();
    EXPECT_EQ(StoredOrder(), After);
  }
}

TEST_F(LegacyGroups, AGroupsOrderIsAppliedWithinItsOwnPlaces) {
  constexpr LEGACY_DEV_ORDER_ENTRY ENTRIES[] = {{6}, {4, LEGACY_DEV_ORDER_ENTRY::DISABLED}, {6}, {9}, {0}, {5}};
  const auto Apply = [&] {
    LEGACY_GROUP_OPTIONS Options;
    LegacyGroupOrderApply(ENTRIES, Options);
    return std::vector<std::vector<UINT16>>{{Options.Enabled.begin(), Options.Enabled.end()},
                                            {Options.Disabled.begin(), Options.Disabled.end()}};
  };
  EXPECT_THAT(Apply(), ElementsAre(IsEmpty(), IsEmpty()));

  for (const UINT16 Number : {4, 5, 6}) {
    StoreLegacyOption(Number, BBS_TYPE_HARDDRIVE, Number);
  }
  StoreLegacyOption(9, BBS_TYPE_HARDDRIVE, 9, /*DataSize=*/70);
  StoreOrder({9, 4, 5, ABSENT, 6});
  EXPECT_THAT(Apply(), ElementsAre(ElementsAre(5, 6), ElementsAre(4)));
  EXPECT_THAT(StoredOrder(), ElementsAre(9, 6, 4, ABSENT, 5));

  RefuseVariableWrites();
  EXPECT_THAT(Apply(), ElementsAre(IsEmpty(), IsEmpty()));
}

}  // namespace
}  // namespace Halvane
