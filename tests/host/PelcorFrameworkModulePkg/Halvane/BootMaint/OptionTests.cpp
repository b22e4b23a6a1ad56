// Deleting, ordering and adding options, and the next boot, as the user does it by keys.

#include <Library/DxePcdLib.h>
#include <Library/HiiLib.h>
#include <Protocol/HiiConfigAccess.h>

#include <numeric>

#include "Halvane/BootMaint/Forms.h"
#include "Halvane/StringIds.h"
#include "MaintenanceTest.h"

namespace Halvane {
namespace {

using Numbers = std::vector<UINT16>;

class OptionPages : public MaintenanceTest {
 protected:
  // Boot0001 to Boot0003 are on the pages; Boot0004 is inactive.
  OptionPages() {
    StoreBootOption(1, u"Alpha", Somewhere);
    StoreBootOption(2, u"Bravo", Somewhere);
    StoreBootOption(3, u"Charlie", Somewhere);
    StoreBootOption(4, u"Dormant", Somewhere, 0);
    StoreOrder({1, 4, 2, 3});
  }

  void StoreDriver(UINT16 Number, const std::u16string& Description, UINT32 Attributes = LOAD_OPTION_ACTIVE) {
    Store(OptionName{DRIVER_OPTION_PREFIX, Number}, OptionValue(Description.c_str(), Somewhere.Value(), Attributes));
  }

  // No form links to the page of handles, so the test adds a link of its own.
  void OpenHandlePage() {
    Console.Check([] {
      const FormSection Links{BMM_LABEL_LEGACY_LINKS};
      HiiOpCodeGoto(Links, BMM_FORM_DRIVER_HANDLES, STR_ADD_DRIVER_FROM_HANDLE, STR_BLANK, EFI_IFR_FLAG_CALLBACK,
                    BMM_FORM_DRIVER_HANDLES);
      Links.Update(HiiHandlesGet(&SETUP_MAINTENANCE_FORMSET_GUID)[0], nullptr, BMM_FORM_BOOT_OPTIONS);
    });
    Choose({"Set Time Out Value", DISCARD, "Boot Options", "Add Driver Option Using Handle"});
  }

  const TestPath Somewhere = TestPath{HARDDRIVE_DEVICE_PATH{.PartitionNumber = 1}} / FileNode(u"\\a.efi");
};

TEST_F(OptionPages, DeletingTakesTheOptionItsNumberAndItsBootNextAndNothingElse) {
  StoreOrder({2}, BOOT_NEXT_VARIABLE);
  Choose({"Boot Options", "Delete Boot Option"});
  Console.ExpectNoText("Dormant");
  Choose({"Bravo", COMMIT, "Delete Boot Option"});
  Console.ExpectNoText("Bravo").ExpectNoText("[X]");
  Visit();
  EXPECT_EQ(StoredOrder(), (Numbers{1, 4, 3}));
  EXPECT_TRUE(Stored(u"Boot0002").empty() && Stored(BOOT_NEXT_VARIABLE).empty());
}

TEST_F(OptionPages, ATickLeftFromAnotherPageDeletesNoLegacyOption) {
  StoreBootOption(1, u"Legacy", WithTail(BBS_BBS_DEVICE_PATH{.DeviceType = BBS_TYPE_CDROM}, TextBytes("")));
  StoreDriver(0, u"Driver");
  StoreOrder({0}, DRIVER_ORDER_VARIABLE);
  Choose({"Driver Options", "Delete Driver Option", "Driver", COMMIT, MAIN_PAGE, "Boot Options", "Delete Boot Option"});
  Console.ExpectNoText("Legacy");
  Choose(COMMIT);
  Visit();
  EXPECT_EQ(StoredOrder(), (Numbers{1, 4, 2, 3}));
  EXPECT_EQ(AttributesOf(DRIVER_ORDER_VARIABLE), 0U);
}

TEST_F(OptionPages, AnOptionThatCannotBeDeletedKeepsItsPlace) {
  Choose({"Boot Options", "Delete Boot Option", "Alpha", "Bravo"});
  Console.Check([] { RefuseVariableWrites(EFI_WRITE_PROTECTED, u"Boot0001"); });
  Choose(COMMIT);
  Console.ExpectText(COMMIT);
  Visit();
  EXPECT_EQ(BootDescriptions(), (Names{"Alpha", "Dormant", "Charlie"}));
}

TEST_F(OptionPages, ADeletionThatFailedHalfWayIsFinishedByTheNextCommit) {
  Choose({"Boot Options", "Delete Boot Option", "Alpha"});
  CommitRefusedThenAccepted(BOOT_ORDER_VARIABLE, [] { EXPECT_EQ(StoredOrder(), (Numbers{1, 4, 2, 3})); });
  Visit();
  EXPECT_EQ(BootDescriptions(), (Names{"Dormant", "Bravo", "Charlie"}));
}

TEST_F(OptionPages, TheOrderOfThePageLeadsAndInactiveOptionsFollow) {
  Choose({"Boot Options", "Change Boot Order", "Change the order"});
  Console.Press({KEY_DOWN, KEY_DOWN}).Type(u"++").Press(KEY_ENTER);
  CommitRefusedThenAccepted(BOOT_ORDER_VARIABLE, [] { EXPECT_EQ(StoredOrder(), (Numbers{1, 4, 2, 3})); });
  Visit();
  EXPECT_EQ(StoredOrder(), (Numbers{3, 1, 2, 4}));
}

TEST_F(OptionPages, DriversPastTheHundredthStayInTheOrderAndMalformedOnesAreNotShown) {
  Numbers Order(104);
  std::iota(Order.begin(), Order.end(), 0);
  for (const UINT16 Number : Order) {
    StoreDriver(Number, u"Driver", Number % 2);
  }
  Store(u"Driver0000", ByteVector{1, 0, 0, 0, 0xFF, 0xFF, 'X', 0});
  StoreOrder(Order, DRIVER_ORDER_VARIABLE);
  Choose({"Driver Options", "Change Driver Order", "Change the order"});
  Console.Type(u"-").Press(KEY_ENTER);
  CommitRefusedThenAccepted(DRIVER_ORDER_VARIABLE, [=] { EXPECT_EQ(StoredOrder(DRIVER_ORDER_VARIABLE), Order); });
  Visit();
  Order.erase(Order.begin());
  std::swap(Order[0], Order[1]);
  EXPECT_EQ(StoredOrder(DRIVER_ORDER_VARIABLE), Order);
}

TEST_F(OptionPages, BootNextIsSetShownAndCleared) {
  Choose("Set Boot Next Value");
  Console.ExpectText("<NONE>");
  Pick("Boot Next Value", "Charlie");
  Choose({COMMIT, "Set Boot Next Value"});
  Console.ExpectText("<Charlie>").Check([] { EXPECT_EQ(StoredOrder(BOOT_NEXT_VARIABLE), Numbers{3}); });
  Pick("Boot Next Value", "NONE");
  Choose(COMMIT);
  Visit();
  EXPECT_TRUE(Stored(BOOT_NEXT_VARIABLE).empty());
}

// Unless the options have changed meanwhile, when the choice by its place would pick another.
TEST_F(OptionPages, APageEnteredAgainShowsItsPendingChoiceAndSavingStoresIt) {
  const auto ChooseCharlieAndComeBack = [&] {
    Choose("Set Boot Next Value");
    Pick("Boot Next Value", "Charlie");
    Console.Press(KEY_ESC).ExpectText("Configuration changed");
  };
  ChooseCharlieAndComeBack();
  Choose("Set Boot Next Value");
  Console.ExpectText("<Charlie>").Press({KEY_ESC, KEY_ESC}).ExpectText("Changes have not saved").Type(u"y");
  EXPECT_TRUE(Visit());
  EXPECT_EQ(StoredOrder(BOOT_NEXT_VARIABLE), Numbers{3});

  ChooseCharlieAndComeBack();
  Console.Check([&] {
    StoreBootOption(5, u"Echo", Somewhere);
    StoreOrder({5, 1, 4, 2, 3});
  });
  Choose("Set Boot Next Value");
  Console.ExpectText("<Charlie>").ExpectNoText("<Bravo>");
  Visit();
}

// Saving on the way out stores every page left with a change, but a choice by place once the options have changed.
TEST_F(OptionPages, AChoiceLeftOnAnotherPageIsStoredWhenSavingOnTheWayOut) {
  PcdTokenSet16(PcdBootTimeout, 5);
  const auto ChooseNext = [&](const char* Option) {
    Choose("Set Boot Next Value");
    Pick("Boot Next Value", Option);
    Console.Press(KEY_ESC).ExpectText("Configuration changed");
  };
  const auto SaveOnTheWayOut = [&](std::initializer_list<EFI_INPUT_KEY> Keys, std::u16string_view Answer = u"y") {
    Console.Press(Keys).ExpectText("Changes have not saved").Type(Answer);
    EXPECT_TRUE(Visit());
  };
  ChooseNext("Charlie");
  Choose({"Set Time Out Value", "Auto Boot Time-out"});
  Console.Type(u"12").Press(KEY_ENTER);
  SaveOnTheWayOut({KEY_ESC, KEY_ESC});
  EXPECT_EQ(StoredOrder(BOOT_NEXT_VARIABLE), Numbers{3});
  EXPECT_EQ(PcdTokenGet16(PcdBootTimeout), 12);

  // Committing another page, changed or not, neither stores the choice nor drops it.
  for (const auto& [TimeOut, Answer, BootNext] : {std::tuple{u"7", u"n", 3}, std::tuple{u"", u"y", 2}}) {
    ChooseNext("Bravo");
    Choose("Set Time Out Value");
    if (*TimeOut != 0) {
      Fill("Auto Boot Time-out", TimeOut);
    }
    Choose(COMMIT);
    SaveOnTheWayOut({KEY_ESC}, Answer);
    EXPECT_EQ(StoredOrder(BOOT_NEXT_VARIABLE), Numbers{static_cast<UINT16>(BootNext)});
  }

  // With Alpha deleted, Charlie no longer stands in the third place, so the choice is not stored.
  ChooseNext("Charlie");
  Choose({"Boot Options", "Delete Boot Option", "Alpha", COMMIT});
  Choose("Change Boot Order");
  SaveOnTheWayOut({KEY_ESC, KEY_ESC, KEY_ESC});
  EXPECT_EQ(StoredOrder(BOOT_NEXT_VARIABLE), Numbers{2});

  // An option deleted in the same save is no next boot, whichever page was left first.
  const auto DeleteCharlie = [&] {
    Choose({"Boot Options", "Delete Boot Option", "Charlie"});
    Console.Press({KEY_ESC, KEY_ESC});
  };
  for (const bool DeleteFirst : {false, true}) {
    Console.Check([&] {
      StoreBootOption(3, u"Charlie", Somewhere);
      StoreOrder({1, 2, 3});
    });
    DeleteFirst ? DeleteCharlie() : ChooseNext("Charlie");
    DeleteFirst ? ChooseNext("Charlie") : DeleteCharlie();
    SaveOnTheWayOut({KEY_ESC});
    EXPECT_TRUE(Stored(BOOT_NEXT_VARIABLE).empty());
    EXPECT_TRUE(Stored(u"Boot0003").empty());
  }
}

TEST_F(OptionPages, BootNextCanBeCommittedAfterAllOptionsAreGone) {
  Choose({"Set Boot Next Value", DISCARD, "Boot Options", "Delete Boot Option", "Alpha", "Bravo", "Charlie", COMMIT});
  Choose({MAIN_PAGE, "Set Boot Next Value", COMMIT});
  Console.ExpectText("Reset System");
  Visit();
  EXPECT_TRUE(Stored(BOOT_NEXT_VARIABLE).empty());
}

TEST_F(OptionPages, OnlyCommitStoresTheTimeOut) {
  PcdTokenSet16(PcdBootTimeout, 5);
  const auto Edit = [&] {
    Choose("Set Time Out Value");
    Console.ExpectText("[5]");
    Choose("Auto Boot Time-out");
    Console.Type(u"12").Press(KEY_ENTER);
  };
  Edit();
  Choose(DISCARD);
  Edit();
  Choose(COMMIT);
  Visit();
  EXPECT_EQ(PcdTokenGet16(PcdBootTimeout), 12);
}

// Leaving with Esc and saving is a commit of the page last entered; not saving is a discard.
TEST_F(OptionPages, SavingOnTheWayOutStoresWhatCommitWould) {
  PcdTokenSet16(PcdBootTimeout, 5);
  constexpr char QUESTION[] = "Changes have not saved.";
  const auto LeaveAndAnswer = [&](std::u16string_view Answer) {
    Console.Press({KEY_ESC, KEY_ESC}).ExpectText(QUESTION).Type(Answer);
    EXPECT_TRUE(Visit());
  };
  Choose("Set Boot Next Value");
  Pick("Boot Next Value", "Charlie");
  LeaveAndAnswer(u"n");
  EXPECT_TRUE(Stored(BOOT_NEXT_VARIABLE).empty());

  // A refused write keeps the user, and the changes, in the browser.
  Choose("Set Boot Next Value");
  Pick("Boot Next Value", "Charlie");
  Console.Check([] { RefuseVariableWrites(EFI_OUT_OF_RESOURCES, BOOT_NEXT_VARIABLE); });
  Console.Press({KEY_ESC, KEY_ESC}).ExpectText(QUESTION).Type(u"Y").ExpectNoText(QUESTION).ExpectText("Reset System");
  Console.Check([] { RefuseVariableWrites(EFI_SUCCESS); }).Press(KEY_ESC).ExpectText(QUESTION).Type(u"Y");
  EXPECT_TRUE(Visit());
  EXPECT_EQ(StoredOrder(BOOT_NEXT_VARIABLE), Numbers{3});

  Choose({"Set Time Out Value", "Auto Boot Time-out"});
  Console.Type(u"12").Press(KEY_ENTER);
  LeaveAndAnswer(u"y");
  EXPECT_EQ(PcdTokenGet16(PcdBootTimeout), 12);
}

TEST_F(OptionPages, ADriverIsAddedByItsHandleUnderTheLowestFreeNumber) {
  DeviceAt(PciPath(7));
  AddLoadFile(PciPath(8));
  StoreDriver(1, u"Unlisted");
  StoreOrder({0, 2}, DRIVER_ORDER_VARIABLE);
  OpenHandlePage();
  Console.ExpectNoText("Pci(0x8,0x0)");
  Choose("PciRoot(0x0)/Pci(0x7,0x0)");
  Fill("Input the description", u"Thrown away");
  Choose({DISCARD, "PciRoot(0x0)/Pci(0x7,0x0)"});
  Console.ExpectNoText("Thrown away");
  Fill("Input Optional Data", u"verbose");
  Choose("Load Option Reconnect");
  // The attempt that is refused leaves an unlisted Driver0003 behind.
  CommitRefusedThenAccepted(DRIVER_ORDER_VARIABLE, [] {
    EXPECT_EQ(StoredOrder(DRIVER_ORDER_VARIABLE), (Numbers{0, 2}));
  });
  Visit();
  EXPECT_EQ(StoredOrder(DRIVER_ORDER_VARIABLE), (Numbers{0, 2, 4}));
  EXPECT_EQ(Stored(u"Driver0004"), OptionValue(u"Driver0004", PciPath(7).Value(), 3, TextBytes(u"verbose")));
}

TEST_F(OptionPages, NoOptionIsAddedWhenEveryNumberIsTaken) {
  DeviceAt(PciPath(7));
  // The store has no room for so many options, but it can answer as if it had them.
  static const auto GetVariable = gRT->GetVariable;
  gRT->GetVariable = [](const CHAR16* Name, const EFI_GUID* Vendor, UINT32* Attributes, UINTN* Size, void* Data) {
    return GetVariable(ParseOptionName(DRIVER_OPTION_PREFIX, Name) ? u"Boot0001" : Name, Vendor, Attributes, Size,
                       Data);
  };
  OpenHandlePage();
  Choose({"PciRoot(0x0)/Pci(0x7,0x0)", COMMIT});
  Console.ExpectText(COMMIT);
  Visit();
  EXPECT_TRUE(StoredOrder(DRIVER_ORDER_VARIABLE).empty());
}

TEST_F(OptionPages, ARequestWithoutFieldsGetsTheWholeStoreAndAnotherNameNothing) {
  Console.Check([] {
    const FixedDevicePath Path{HARDWARE_VENDOR_DEVICE_PATH{.Guid = SETUP_MAINTENANCE_FORMSET_GUID}};
    const auto* Access = ProtocolOn<EFI_HII_CONFIG_ACCESS_PROTOCOL>(DeviceAt(TestPath::Of(Path.Get())));
    const PoolString Ours = HiiConfigHdrBuild(&SETUP_MAINTENANCE_FORMSET_GUID, u"BmmData", nullptr);
    const PoolString Other = HiiConfigHdrBuild(&SETUP_MAINTENANCE_FORMSET_GUID, u"FeData", nullptr);
    const CHAR16* Progress = nullptr;
    PoolString Results;
    for (const CHAR16* Request : {static_cast<CHAR16*>(nullptr), Ours.get()}) {
      EXPECT_SUCCESS(Access->ExtractConfig(Access, Request, &Progress, OutPtr{Results}));
      EXPECT_EQ(Progress, Request != nullptr ? Request + StrLen(Request) : nullptr);
      EXPECT_EQ(StrLen(StrFind(Results.get(), u"VALUE=")), 6 + 2 * sizeof(BMM_NV_MAP));
    }
    EXPECT_EQ(Access->ExtractConfig(Access, Other.get(), &Progress, OutPtr{Results}), EFI_NOT_FOUND);
  });
  Visit();
}

}  // namespace
}  // namespace Halvane
