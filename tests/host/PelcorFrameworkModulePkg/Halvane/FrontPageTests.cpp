// The front page, the ways into it, and the console's two modes.

#include "SetupTest.h"

#include <Guid/SetupFormSets.h>
#include <Library/GenericBdsLib/Reset.h>
#include <Protocol/Smbios.h>

#include "Halvane/Pages/SetupPage.h"
#include "Halvane/Settings.h"
#include "Support/FwCfgDevice.h"

namespace Halvane {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::MatchesRegex;
using FrontPage = SetupTest;

TEST_F(FrontPage, OnlyContinueLeavesItAndThenAPendingResetIsDue) {
  SetResetPending();
  ExpectMenu({"Quarvel 1.0", "Continue", "Select Language <English>", "Boot Manager", "Device Manager",
              "Boot Maintenance Manager"});
  Console.Press(KEY_ESC);
  Choose("Device Manager").ExpectText("Devices List").Press(KEY_ESC);
  Choose("Continue").ExpectText("Press ENTER to reset").Press(KEY_ENTER);
  EXPECT_TRUE(RunSetup());
  EXPECT_THAT(gResets, ElementsAre(EfiResetCold));

  std::vector<EFI_STATUS_CODE_VALUE> Codes;
  std::ranges::transform(gStatusCodes, std::back_inserter(Codes), &REPORTED_CODE::Value);
  EXPECT_THAT(Codes, ElementsAre(0x0305'0006, 0x0305'0007, 0x0305'0006, 0x0305'0007));
}

TEST_F(FrontPage, TheLanguageChangesOnlyWhenItCanBeStored) {
  Store(PLATFORM_LANG_VARIABLE, TextBytes("de-DE"));
  RefuseVariableWrites(EFI_OUT_OF_RESOURCES, PLATFORM_LANG_VARIABLE);
  Choose("<English>").Press({KEY_DOWN, KEY_ENTER}).ExpectText("Select Language").ExpectText("<English>");
  Console.Check([] { RefuseVariableWrites(EFI_SUCCESS); });
  Choose("<English>").Press({KEY_DOWN, KEY_ENTER}).ExpectText("Continuer").ExpectText("<Français>");
  Console.Check([] { EXPECT_EQ(Stored(PLATFORM_LANG_VARIABLE), TextBytes("fr-FR")); });
  Choose("Choisir la Langue").ExpectText("English").Press({KEY_UP, KEY_ENTER}).ExpectText("Select Language");
  RunSetup();
  EXPECT_EQ(Stored(PLATFORM_LANG_VARIABLE), TextBytes("en-US"));
  EXPECT_EQ(AttributesOf(PLATFORM_LANG_VARIABLE), VARIABLE_NV_BS_RT);
}

TEST_F(FrontPage, TheBannerShowsTheFirstRecordsThatCompleteIt) {
  ByteVector Tables;
  const auto Add = [&Tables]<typename Record>(Record Fields, std::string_view Strings) {
    Fields.Header = {Record::Type, sizeof(Record), static_cast<EFI_SMBIOS_HANDLE>(Tables.size())};
    std::ranges::copy(BytesOf(Fields), std::back_inserter(Tables));
    std::ranges::replace_copy(Strings, std::back_inserter(Tables), '|', '\0');
  };
  Add(SMBIOS_BIOS_INFORMATION{.BiosVersion = 0}, "Unused||");
  Add(SMBIOS_SYSTEM_INFORMATION{.ProductName = 2}, "Maker|Product||");
  Add(SMBIOS_PROCESSOR_INFORMATION{.ProcessorVersion = 2, .CurrentSpeed = 3059}, "Only one||");
  Add(SMBIOS_MEMORY_ARRAY_MAPPED_ADDRESS{.EndingAddress = 4_GiB / 1_KiB - 1}, "||");
  Add(SMBIOS_MEMORY_ARRAY_MAPPED_ADDRESS{.EndingAddress = 1023}, "||");
  FwCfgDevice Device;
  Device.AddFile("etc/smbios/smbios-tables", Tables);

  RunSetup();
  EXPECT_EQ(Console.Row(1), " Product");
  EXPECT_THAT(Console.Row(2), MatchesRegex(" Missing String +3.05 GHz"));
  EXPECT_THAT(Console.Row(3), MatchesRegex(" +4096 MB RAM"));
}

TEST_F(FrontPage, ACountdownEndsInABootUnlessAKeyOtherThanEnterStopsIt) {
  EXPECT_TRUE(RunSetup(0));

  const UINT64 Start = VirtualTime();
  EnterSetupMenus(3, /*AllConnected=*/false);
  EXPECT_EQ((VirtualTime() - Start) / TIMER_SECOND, 3U);

  Console.Press(KEY_ENTER);
  EXPECT_TRUE(RunSetup(3));
  EXPECT_THAT(Console.Transcript, IsEmpty());

  Console.Pause(2 * TIMER_SECOND).Press(KEY_SPACE).ExpectText("Select Language");
  EXPECT_FALSE(RunSetup(3));
}

TEST_F(FrontPage, TheOperatingSystemsRequestSkipsTheCountdownEvenWhenItCannotBeCleared) {
  Store(OS_INDICATIONS_VARIABLE, BytesOf(UINT64{0x101}));
  Choose("Continue");
  EXPECT_TRUE(RunSetup(0));
  EXPECT_EQ(Stored(OS_INDICATIONS_VARIABLE), ToVector(BytesOf(UINT64{0x100})));

  Store(OS_INDICATIONS_VARIABLE, ByteVector{1}, VARIABLE_BS_RT);
  Choose("Continue");
  EXPECT_TRUE(RunSetup(0));
}

TEST_F(FrontPage, WithDeferredInputEvenEnterStopsTheCountdownAndStaysUnread) {
  PcdDeferredConsoleInput = true;
  Console.Press(KEY_ENTER);
  EXPECT_TRUE(RunSetup(3));
  EXPECT_THAT(Console.Transcript, testing::HasSubstr("Select Language"));
}

TEST_F(FrontPage, ABrowserThatFailsEndsTheMenus) {
  EFI_FORM_BROWSER2_PROTOCOL Broken{.SendForm = Unsupported};
  gBrowserProtocol = &Broken;
  EXPECT_TRUE(RunSetup());
}

TEST_F(BootTest, WithoutABrowserThereAreNoMenus) {
  ScriptedConsole Console;
  EXPECT_EQ(BuildFrontPage(/*InitHiiData=*/true), EFI_NOT_FOUND);
  EXPECT_TRUE(Console.Run([] { EnterSetupMenus(SETUP_NO_COUNTDOWN, /*AllConnected=*/false); }));
}

TEST_F(FrontPage, EveryPageRefusesOtherActionsAndMissingArguments) {
  ASSERT_EQ(HandleList{EFI_HII_CONFIG_ACCESS_PROTOCOL::Guid}.size(), 4U);
  for (const auto [Handle, Page] : HandlesWith<EFI_HII_CONFIG_ACCESS_PROTOCOL>()) {
    EFI_IFR_TYPE_VALUE Value{};
    gPageQuestionKey = 0;
    EXPECT_EQ(Page->Callback(Page, EFI_BROWSER_ACTION_FORM_OPEN, 1, 0, &Value, nullptr), EFI_UNSUPPORTED);
    EXPECT_EQ(gPageQuestionKey, 0);
    EXPECT_TRUE(EFI_ERROR(Page->Callback(Page, EFI_BROWSER_ACTION_CHANGING, 1, 0, nullptr, nullptr)));
    EXPECT_TRUE(EFI_ERROR(Page->Callback(Page, EFI_BROWSER_ACTION_CHANGED, 1, 0, &Value, nullptr)));
  }
}

TEST_F(FrontPage, OnlyTheMaintenanceStoresAreRouted) {
  for (const auto& [Name, Expected] : {std::pair{u"BmmData", EFI_SUCCESS}, {u"FeData", EFI_NOT_FOUND}}) {
    const PoolString Header = HiiConfigHdrBuild(&SETUP_MAINTENANCE_FORMSET_GUID, Name, nullptr);
    const CHAR16* Progress = nullptr;
    EXPECT_EQ(StubRouteConfig(nullptr, Header.get(), &Progress), Expected);
    EXPECT_EQ(Progress, Header.get() + (EFI_ERROR(Expected) ? 0 : StrLen(Header.get())));
  }
}

class ConsoleModes : public SetupTest {
 protected:
  ConsoleModes() : SetupTest{{.TextModes = {{80, 25}, {100, 31}}, .GraphicsModes = {{640, 480}, {800, 600}}}} {}

  std::pair<UINT32, INT32> WidthAndColumns() const {
    return {Console.Display->Mode->Info->HorizontalResolution, Console.Size().Columns};
  }
};

TEST_F(ConsoleModes, SetupHasItsOwnResolutionAndTheBootGetsTheOldOneBack) {
  int Connects = 0;
  OnConnect(TestPath::Of(Console.Path.get()), [&](auto) { ++Connects; });
  EXPECT_EQ(SwitchConsoleMode(/*SetupMode=*/false), EFI_UNSUPPORTED);
  Choose("Continue");
  RunSetup();
  EXPECT_EQ(WidthAndColumns(), std::pair(800U, 80));
  EXPECT_EQ(Connects, 1);

  PcdSetupTextColumns = 100;
  Choose("Continue");
  RunSetup();
  EXPECT_SUCCESS(SwitchConsoleMode(/*SetupMode=*/false));
  EXPECT_EQ(WidthAndColumns(), std::pair(640U, 80));
  EXPECT_EQ(Connects, 2);
}

TEST_F(ConsoleModes, AnotherTextSizeAloneReconnectsNothing) {
  OnConnect(TestPath::Of(Console.Path.get()), [](auto) { ADD_FAILURE(); });
  PcdSetupGraphicsWidth = 640;
  PcdSetupGraphicsHeight = 480;
  gST->ConOut->SetMode(gST->ConOut, 1);
  Choose("Continue");
  RunSetup();
  EXPECT_EQ(WidthAndColumns(), std::pair(640U, 80));
  EXPECT_SUCCESS(SwitchConsoleMode(/*SetupMode=*/false));
  EXPECT_EQ(WidthAndColumns(), std::pair(640U, 100));
}

}  // namespace
}  // namespace Halvane
