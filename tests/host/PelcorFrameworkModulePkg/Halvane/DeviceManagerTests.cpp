// The device manager: other drivers' form sets, and network devices by their addresses.

#include "SetupTest.h"

#include <Library/GenericBdsLib/Reset.h>
#include <Library/HiiLib.h>
#include <Protocol/PciIo.h>

#include <list>

#include "Support/FormDriver.h"

namespace Halvane {
namespace {

constexpr EFI_GUID SOME_GUID = "8A41D6C3-27E9-4B05-93F8-5C0E71B2A4D6"_guid;
constexpr CHAR8 FOOTER[] = "Press ESC to exit.";

MAC_ADDR_DEVICE_PATH Mac(UINT8 Last, UINT8 IfType = 1) {
  return {.MacAddress = {0x52, 0x54, 0, 0, 0xAB, Last}, .IfType = IfType};
}

class DeviceManager : public SetupTest {
 protected:
  // Its one form is called "Inside <Title>", and has a check box that asks for a reset.
  FormDriver& AddDriver(const std::u16string& Title, EFI_HANDLE Handle = nullptr,
                        const EFI_GUID& Class = EFI_HII_PLATFORM_SETUP_FORMSET_GUID) {
    FormDriver& Driver = Drivers.emplace_back();
    Driver.Handle = Handle;
    const Ifr::QUESTION Box{.Prompt = Driver.Text(u"Box"), .QuestionId = 1, .Flags = EFI_IFR_FLAG_RESET_REQUIRED};
    Driver.Install(Ifr::FormSet(SOME_GUID, Driver.Text(Title), Driver.Text(u"Help of " + Title), {Class},
                                Ifr::Form(1, Driver.Text(u"Inside " + Title), Ifr::CheckBox(Box))));
    return Driver;
  }

  static EFI_HANDLE AddController(const TestPath& Path, const std::vector<TestPath>& Children) {
    AddPciFunction(Path, {});
    for (const TestPath& Child : Children) {
      void* PciIo = nullptr;
      EXPECT_SUCCESS(gBS->OpenProtocol(DeviceAt(Path), &EFI_PCI_IO_PROTOCOL::Guid, &PciIo, gImageHandle,
                                       DeviceAt(Path / Child), EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER));
    }
    return DeviceAt(Path);
  }

  std::list<FormDriver> Drivers;
};

TEST_F(DeviceManager, ListsAndOpensThePlatformSetupFormSets) {
  int Connects = 0;
  OnConnect(PciPath(1), [&](auto) {
    if (Connects++ == 0) {
      AddDriver(u"Late");
    }
  });
  AddDriver(u"Early");
  AddDriver(u"Private", nullptr, SOME_GUID);

  Choose("Device Manager");
  ExpectMenu({"Devices List", "Early", "Late", FOOTER}).Check([&] { Connects = 1; });
  MoveTo("Late").ExpectText("Help of Late").Press(KEY_ENTER).ExpectText("Inside Late");
  Console.Press({KEY_SPACE, KEY_ESC}).Type(u"y").ExpectText("Devices List").Press(KEY_ESC);
  Console.ExpectText("Select Language");
  RunSetup();
  EXPECT_EQ(Connects, 1);
  EXPECT_TRUE(IsResetPending());
}

TEST_F(DeviceManager, FaultyPackagesCostOnlyTheirOwnEntries) {
  const auto Raw = [](const ByteVector& Data) {
    return Ifr::Code{}.Extend([&](BlobWriter& Writer) { Writer.PutBytes(Data); });
  };
  const auto Setup = [](EFI_STRING_ID Title, EFI_STRING_ID Help) {
    return Ifr::FormSet(SOME_GUID, Title, Help, {EFI_HII_PLATFORM_SETUP_FORMSET_GUID}, {});
  };
  const Ifr::Code PACKAGES[] = {
      {Raw({EFI_IFR_FORM_OP, 0}), Setup(1, 1)},
      {Raw({EFI_IFR_FORM_SET_OP, 4, 0, 0}), Setup(1, 1)},
      {Ifr::Op(EFI_IFR_FORM_SET{{}, SOME_GUID, 1, 1}, Raw({3})), Setup(1, 1)},
      Raw({EFI_IFR_FORM_SET_OP, 39, 0}),
      Setup(0, 0),
      Setup(999, 999),
      Ifr::Op(EFI_IFR_FORM_SET{{}, SOME_GUID, 1, 1}),
  };
  for (const Ifr::Code& Forms : PACKAGES) {
    Drivers.emplace_back().Install(Forms);
  }
  Choose("Device Manager");
  ExpectMenu({"Devices List", "Missing String", "Missing String", "English", FOOTER});
  Choose("Missing String").ExpectText("Devices List");
  RunSetup();
}

TEST_F(DeviceManager, NetworkDevicesAreListedOnceForEachAddress) {
  AddDriver(u"Protocol", DeviceAt(PciPath(2) / Mac(1) / IPV4_DEVICE_PATH{}));
  AddDriver(u"Disk", AddController(PciPath(1), {ATAPI_DEVICE_PATH{}}));
  AddDriver(u"Card", AddController(PciPath(2), {Mac(1), Mac(2), TestPath{Mac(2)} / VLAN_DEVICE_PATH{.VlanId = 100},
                                                CutShort(Mac(3))}));

  Choose("Device Manager");
  ExpectMenu({"Devices List", "Network Device List", "Disk", FOOTER}).Press(KEY_ENTER);
  ExpectMenu(
      {"Network Device List", "MAC:52:54:00:00:AB:01", "MAC:52:54:00:00:AB:02", "MAC:52:54:00:00:AB:02\\0064", FOOTER});
  Choose("AB:01").ExpectText("Network Device MAC:52:54:00:00:AB:01 ");
  ExpectMenu({"Network Device", "Protocol", "Card", FOOTER}).Press(KEY_ESC);
  Choose("\\0064");
  ExpectMenu({"Network Device", "Card", FOOTER});
  Choose("Card").ExpectText("Inside Card").Press(KEY_ESC).ExpectText("Network Device MAC:52:54:00:00:AB:02\\0064");
  Console.Press({KEY_ESC, KEY_ESC}).ExpectText("Devices List").Press(KEY_ESC).ExpectText("Select Language");
  RunSetup();
}

TEST_F(DeviceManager, TheLongestAddressIsWholeAndVisitsLeakNothing) {
  MAC_ADDR_DEVICE_PATH Long = Mac(1, /*IfType=*/6);
  Long.MacAddress[31] = 0xEE;
  AddDriver(u"Ring", DeviceAt(PciPath(2) / Long / VLAN_DEVICE_PATH{.VlanId = 0xFFF}));

  std::vector<UINTN> Blocks;
  for (int Visit = 0; Visit < 2; ++Visit) {
    Choose("Device Manager").Press(KEY_ENTER).ExpectText("EE\\0FFF").Press(KEY_ENTER);
    ExpectMenu({"Network Device", "Ring", FOOTER}).Press({KEY_ESC, KEY_ESC, KEY_ESC});
    Console.Check([&] { Blocks.push_back(LivePoolBlocks()); });
  }
  RunSetup();
  EXPECT_EQ(Blocks.at(0), Blocks.at(1));
}

}  // namespace
}  // namespace Halvane
