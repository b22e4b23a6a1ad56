// The driver health page: what it lists, and the repairs.

#include "SetupTest.h"

#include <Library/HiiLib.h>
#include <Protocol/ComponentName.h>
#include <Protocol/DriverHealth.h>

#include <deque>

#include "Halvane/Pages/ComponentNames.h"
#include "Support/FormDriver.h"

namespace Halvane {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

constexpr auto HEALTHY = EfiDriverHealthStatusHealthy;
constexpr auto REPAIR = EfiDriverHealthStatusRepairRequired;
constexpr auto CONFIGURE = EfiDriverHealthStatusConfigurationRequired;
constexpr auto FAILED = EfiDriverHealthStatusFailed;
constexpr auto RECONNECT = EfiDriverHealthStatusReconnectRequired;
constexpr auto REBOOT = EfiDriverHealthStatusRebootRequired;

struct CONTROLLER {
  std::u16string Name;
  std::deque<EFI_DRIVER_HEALTH_STATUS> States;  // the present one first; each repair moves on
  EFI_HANDLE Handle;
  EFI_HANDLE Child = nullptr;
  std::vector<EFI_DRIVER_HEALTH_HII_MESSAGE> Messages{};
  EFI_HII_HANDLE Forms = nullptr;
  EFI_STATUS RepairStatus = EFI_SUCCESS;
};

// A driver called "Raid".
class HealthDriver : EFI_DRIVER_HEALTH_PROTOCOL, EFI_COMPONENT_NAME2_PROTOCOL {
 public:
  HealthDriver()
      : EFI_DRIVER_HEALTH_PROTOCOL{Report, RepairStep},
        EFI_COMPONENT_NAME2_PROTOCOL{{NameDriver, NameController, "en-US"}} {
    EXPECT_SUCCESS((InstallProtocols<EFI_DRIVER_HEALTH_PROTOCOL, EFI_COMPONENT_NAME2_PROTOCOL>(Handle, this, this)));
  }

  CONTROLLER& Add(const std::u16string& Name, std::deque<EFI_DRIVER_HEALTH_STATUS> States) {
    return Controllers.emplace_back(CONTROLLER{Name, std::move(States), DeviceAt(PciPath(Controllers.size()))});
  }

 private:
  static CONTROLLER* Find(const auto* This, EFI_HANDLE Controller, EFI_HANDLE Child) {
    auto& All = static_cast<const HealthDriver*>(This)->Controllers;
    const auto Found =
        std::ranges::find_if(All, [&](auto& Each) { return Each.Handle == Controller && Each.Child == Child; });
    return Found != All.end() ? &*Found : nullptr;
  }

  static EFI_STATUS Report(EFI_DRIVER_HEALTH_PROTOCOL* This, EFI_HANDLE Controller, EFI_HANDLE Child,
                           EFI_DRIVER_HEALTH_STATUS* Status, EFI_DRIVER_HEALTH_HII_MESSAGE** Messages,
                           EFI_HII_HANDLE* Forms) {
    if (Controller == nullptr) {
      const auto IsHealthy = [](const CONTROLLER& Each) { return Each.States.front() == HEALTHY; };
      *Status = std::ranges::all_of(static_cast<HealthDriver*>(This)->Controllers, IsHealthy) ? HEALTHY : FAILED;
      return EFI_SUCCESS;
    }
    const CONTROLLER* Found = Find(This, Controller, Child);
    if (Found == nullptr) {
      return EFI_UNSUPPORTED;
    }
    *Status = Found->States.front();
    *Forms = Found->Forms;
    if (Messages != nullptr && !Found->Messages.empty()) {
      *Messages = PoolNewArray<EFI_DRIVER_HEALTH_HII_MESSAGE>(Found->Messages.size() + 1).release();
      std::ranges::copy(Found->Messages, *Messages);
    }
    return EFI_SUCCESS;
  }

  static EFI_STATUS RepairStep(EFI_DRIVER_HEALTH_PROTOCOL* This, EFI_HANDLE Controller, EFI_HANDLE Child,
                               EFI_DRIVER_HEALTH_REPAIR_NOTIFY Notify) {
    CONTROLLER& Found = *Find(This, Controller, Child);
    RETURN_IF_ERROR(Found.RepairStatus);
    Notify(0, 0);
    Notify(2, 3);
    Found.States.pop_front();
    if (Found.States.empty()) {
      Found.Handle = nullptr;
      Found.States = {HEALTHY};
    }
    return EFI_SUCCESS;
  }

  static EFI_STATUS NameDriver(const COMPONENT_NAME_SERVICES*, const CHAR8*, const CHAR16** Name) {
    *Name = u"Raid";
    return EFI_SUCCESS;
  }

  static EFI_STATUS NameController(const COMPONENT_NAME_SERVICES* This, EFI_HANDLE Controller, EFI_HANDLE Child,
                                   const CHAR8*, const CHAR16** Name) {
    const CONTROLLER* Found = Controller != nullptr ? Find(This, Controller, Child) : nullptr;
    *Name = Found != nullptr ? Found->Name.c_str() : nullptr;
    return Found != nullptr ? EFI_SUCCESS : EFI_UNSUPPORTED;
  }

  EFI_HANDLE Handle = nullptr;
  mutable std::deque<CONTROLLER> Controllers;
};

class DriverHealth : public SetupTest {
 protected:
  ScriptedConsole& Open() {
    Choose("Device Manager");
    return Choose("Some drivers are not healthy");
  }

  // The entries between the page's two subtitles, without the breaks that wrapping makes.
  ScriptedConsole& ExpectEntries(const std::string& Wanted) {
    return Console.Check([=, this] {
      const std::vector<std::string> Lines = MenuLines();
      std::string Entries;
      for (UINTN Index = 1; Index < Lines.size() && Lines[Index] != "Repair All"; ++Index) {
        Entries += (Index > 1 ? " " : "") + Lines[Index];
      }
      EXPECT_EQ(Entries, Wanted) << Console.Text();
    });
  }

  HealthDriver Driver;
  FormDriver Forms;
};

TEST_F(DriverHealth, ListsControllersAndChildrenWithAMessageOrElseTheirStatus) {
  const EFI_STRING_ID Message = Forms.Text(u"Too hot");
  Forms.Install({});
  const CONTROLLER& First = Driver.Add(u"A", {FAILED});
  CONTROLLER& Child = Driver.Add(u"B", {REBOOT});
  Child.Child = std::exchange(Child.Handle, First.Handle);
  Driver.Add(u"C", {FAILED}).Messages = {{Forms.HiiHandle, Message}, {Forms.HiiHandle, 0}};
  Driver.Add(u"D", {RECONNECT}).Messages = {{Forms.HiiHandle, 999}};
  Driver.Add(u"E", {EFI_DRIVER_HEALTH_STATUS{6}}).Messages = {{nullptr, Message}};

  EFI_DRIVER_HEALTH_PROTOCOL Silent{.GetHealthStatus = Unsupported};
  EFI_HANDLE Nameless = DeviceAt(PciPath(9));
  ASSERT_SUCCESS(InstallProtocols(Nameless, &Silent));

  Open();
  ExpectEntries(
      "Raid A Operation Failed. Raid B Reboot Required. Raid C Too hot Raid D Reconnect Required. Raid E Healthy. "
      "PciRoot(0x0)/Pci(0x9,0x0) Healthy.");
  Choose("Too hot").ExpectText("Too hot").Press(KEY_ESC).ExpectText("Devices List");
  RunSetup();
  EXPECT_THAT(gResets, IsEmpty());
}

TEST_F(DriverHealth, AnOverlongEntryIsCut) {
  Driver.Add(std::u16string(1000, u'#'), {FAILED});
  Open().Check(
      [this] { EXPECT_EQ(std::ranges::count(Console.Text(), '#'), 255 - std::ssize(std::string{"Raid    "})); });
  RunSetup();
}

TEST_F(DriverHealth, ARepairGoesOnThroughConfigurationToAReconnect) {
  CONTROLLER& Array = Driver.Add(u"A", {REPAIR, CONFIGURE, REPAIR, RECONNECT, HEALTHY});
  const Ifr::QUESTION Done{.Prompt = Forms.Text(u"Rebuild"), .QuestionId = 1, .Flags = EFI_IFR_FLAG_CALLBACK};
  Forms.Install(Ifr::FormSet(FormDriver::STORE_GUID, 0, 0, {EFI_HII_DRIVER_HEALTH_FORMSET_GUID},
                             Ifr::Form(1, Forms.Text(u"Array"), Ifr::Action(Done))));
  Forms.OnCallback = [&](const FormDriver::CALLBACK_CALL& Call) {
    if (Call.Action == EFI_BROWSER_ACTION_CHANGED) {
      Array.States.pop_front();
      *Call.Request = EFI_BROWSER_ACTION_REQUEST_EXIT;
    }
    return EFI_SUCCESS;
  };
  Array.Forms = Forms.HiiHandle;

  Open().Check([&] { OnConnect(PciPath(0), [&](auto) { Array.States.pop_front(); }); });
  Choose("Repair Required.").ExpectText("Rebuild").Press(KEY_ESC);
  Choose("Rebuild");
  ExpectEntries("Raid Healthy.").ExpectText("The platform is healthy").Press(KEY_ESC);
  Console.ExpectText("Devices List").ExpectText("The platform is healthy");
  RunSetup();
  EXPECT_THAT(Console.Transcript, HasSubstr("Repair Progress Undefined\n"));
  EXPECT_THAT(Console.Transcript, HasSubstr("Repair Progress =  66%\n"));
  EXPECT_THAT(gResets, IsEmpty());
}

TEST_F(DriverHealth, ARepairThatCannotGoOnReturnsToThePage) {
  Forms.Install({});
  Driver.Add(u"Refuses", {REPAIR}).RepairStatus = EFI_DEVICE_ERROR;
  Driver.Add(u"Formless", {CONFIGURE});
  Driver.Add(u"Broken", {CONFIGURE}).Forms = Forms.HiiHandle;
  Driver.Add(u"Vanishes", {REPAIR});
  Open();
  Choose("Repair the whole platform").ExpectText("Refuses").ExpectNoText("Vanishes");
  RunSetup();
  EXPECT_THAT(gResets, IsEmpty());
}

TEST_F(DriverHealth, RepairAllResetsOnceAfterTheLastRepair) {
  Driver.Add(u"A", {REBOOT});
  const CONTROLLER& Last = Driver.Add(u"B", {REPAIR, REBOOT});
  gOnReset = [&] { EXPECT_EQ(Last.States.front(), REBOOT); };
  Open();
  Choose("Repair the whole platform");
  RunSetup();
  EXPECT_THAT(gResets, ElementsAre(EfiResetWarm));
}

TEST_F(DriverHealth, AControllerThatCannotBeDisconnectedNeedsAReset) {
  Driver.Add(u"A", {RECONNECT});
  Open().Check([] { gBS->DisconnectController = Unsupported; });
  Choose("Reconnect Required.");
  RunSetup();
  EXPECT_THAT(gResets, ElementsAre(EfiResetWarm));
}

TEST_F(BootTest, ADriverIsAskedForItsNameInTheBestLanguageOfEitherProtocol) {
  static std::u16string Asked;
  const auto EchoLanguage = [](auto, const CHAR8* Language, const CHAR16** Name) {
    *Name = Asked.assign(Language, Language + AsciiStrLen(Language)).c_str();
    return EFI_SUCCESS;
  };
  EFI_COMPONENT_NAME2_PROTOCOL Newer{{EchoLanguage}};
  EFI_COMPONENT_NAME_PROTOCOL Older{{EchoLanguage}};
  EFI_HANDLE Handle = nullptr;
  ASSERT_SUCCESS(InstallProtocols(Handle, &Newer, &Older));
  Store(PLATFORM_LANG_VARIABLE, TextBytes("fr-FR"));
  Store(LANG_VARIABLE, TextBytes("fra"));

  const std::tuple<const CHAR8*, const CHAR8*, std::u16string> CASES[] = {
      {"en-US;fr-FR", "engfra", u"fr-FR"}, {"de-DE;en-US", "engfra", u"en-US"}, {"de-DE", "engfra", u"fra"},
      {"de-DE", "deueng", u"eng"},         {"de-DE", "deu", u"none"},
  };
  for (const auto& [Tags, Codes, Expected] : CASES) {
    Newer.SupportedLanguages = Tags;
    Older.SupportedLanguages = Codes;
    const CHAR16* Name = u"none";
    EXPECT_EQ(LookupDriverName(Handle, &Name), Expected == u"none" ? EFI_UNSUPPORTED : EFI_SUCCESS);
    EXPECT_EQ(Name, Expected);
  }
}

}  // namespace
}  // namespace Halvane
