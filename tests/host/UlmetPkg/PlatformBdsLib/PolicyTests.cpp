// The boot policy on a machine of doubles: consoles, the chipset, the NvVars disk and the key for the setup menus.

#include <Guid/Terminal.h>
#include <IndustryStandard/Piix4.h>
#include <Library/HobLib.h>

#include "PlatformBdsLib/BdsPlatform.h"
#include "PlatformBdsLib/Consoles.h"
#include "Storage/Storage.h"
#include "Support/BootTest.h"
#include "Support/PciConfigSpace.h"
#include "Support/RamDisk.h"
#include "Support/ScriptedConsole.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Stored console variables are compared with these paths as whole values, so the UART settings
// (115200 baud, 8 data bits, no parity, one stop bit) and the terminal type must equal what the
// policy itself builds.
TestPath TerminalOn(const TestPath& Port) {
  return Port / UART_DEVICE_PATH{.BaudRate = 115200, .DataBits = 8, .Parity = 1, .StopBits = 1} /
         MESSAGING_VENDOR_DEVICE_PATH{.Guid = EFI_PC_ANSI_GUID};
}

// Lives outside the fixture because the callback in Run is a lambda without captures. The
// constructor empties it, so that no test sees the entries of the one before.
std::vector<UINT16> mSetupTimeouts;

class Policy : public BootTest {
 protected:
  static constexpr UINT16 PM_BASE = 0xB000;

  Policy() {
    // Bit 0 marks the base as an I/O address, so the register holds 0xB001 for ports from 0xB000.
    Config.Write(PIIX4_PM_BASE, 4, PM_BASE | 1);
    // The control register is two bytes at offset 4 of the block. Reads and writes go to
    // PmControl, where a test can look at the result.
    Host::gMachine.AttachPorts(
        PM_BASE + 4, 2, [this](UINT16, UINTN) { return PmControl; },
        [this](UINT16, UINTN, UINT32 Value) { PmControl = Value; });

    AddPciFunction(PciPath(1), PCI_CLASS_ISA_BRIDGE);
    AddPciFunction(PciPath(2), PCI_CLASS_VGA);
    AddPciFunction(PciPath(3), PCI_CLASS_SERIAL_16550);
    // The paths are declared further down, but all members are initialized before this body runs.
    for (const TestPath& Device : {Keyboard, Com1, Com2, Card}) {
      DeviceAt(Device);
    }
    EFI_HANDLE Output = DeviceAt(Screen);
    InstallProtocols<EFI_GRAPHICS_OUTPUT_PROTOCOL>(Output, &Display);
    PlatformBdsInit();
    mSetupTimeouts.clear();
  }

  static void Run() {
    LIST_NODE Drivers = EmptyList(Drivers);
    LIST_NODE Options = EmptyList(Options);
    PlatformBdsPolicyBehavior(
        Drivers, Options, nullptr, [](MEMORY_TEST_LEVEL) { return EFI_SUCCESS; },
        [](UINT16 Timeout, bool) { mSetupTimeouts.push_back(Timeout); });
  }

  const TestPath Keyboard = PciPath(1) / AcpiNode(PNP_KEYBOARD);
  const TestPath Com1 = TerminalOn(PciPath(1) / AcpiNode(PNP_SERIAL_PORT, 0));
  const TestPath Com2 = TerminalOn(PciPath(1) / AcpiNode(PNP_SERIAL_PORT, 1));
  const TestPath Card = TerminalOn(PciPath(3));
  const TestPath Screen = PciPath(2) / ACPI_ADR_DEVICE_PATH{};

  PciConfigSpace Config;
  // Starts with bit 0 clear, so that the policy's change shows: 0x1C00 becomes 0x1C01 and the
  // other bits stay.
  UINT32 PmControl = 0x1C00;
  MemoryDisplay Display;
  ScriptedConsole Console;
  // Has to stay below Console, since members are initialized in the order of their declaration and
  // this one reads the console's path.
  const TestPath Chosen = TestPath::Of(Console.Path.get());
};

TEST_F(Policy, ANewMachineGetsEveryConsoleOfTheBusAndTheTable) {
  // The entry lacks the output flag, so Chosen is expected in the input and error lists but not in
  // ConOut. Table entries come after the devices found on the bus, which follow in slot order.
  const PLATFORM_CONSOLE_ENTRY Table[] = {{Chosen, CONSOLE_IN | CONSOLE_ERROR}};
  PcdPlatformConsoles = Table;
  Run();
  EXPECT_EQ(Stored(CON_OUT_VARIABLE), Instances({Com1, Com2, Screen, Card}).Value());
  EXPECT_EQ(Stored(CON_IN_VARIABLE), Instances({Keyboard, Com1, Com2, Card, Chosen}).Value());
  EXPECT_EQ(Stored(ERR_OUT_VARIABLE), Instances({Com1, Com2, Card, Chosen}).Value());
  EXPECT_EQ(Stored(CON_OUT_DEV_VARIABLE), Screen.Value());
}

// The stored output list is volatile here, yet it is kept and the display is added behind it. The
// input list stays as it is, and no error list is made up.
TEST_F(Policy, StoredConsolesGainOnlyTheDisplayWhateverTheirAttributes) {
  Store(CON_OUT_VARIABLE, Chosen.Value(), VARIABLE_BS_RT);
  Store(CON_IN_VARIABLE, Chosen.Value());
  Run();
  EXPECT_EQ(Stored(CON_OUT_VARIABLE), Instances({Chosen, Screen}).Value());
  EXPECT_EQ(Stored(CON_IN_VARIABLE), Chosen.Value());
  EXPECT_EQ(AttributesOf(ERR_OUT_VARIABLE), 0U);
}

TEST_F(Policy, StoredConsolesThatLeadNowhereCountAsNone) {
  Store(CON_OUT_VARIABLE, Chosen.Value());
  // Nothing was added in slot 9, so this path cannot be connected. The policy then builds the
  // input list afresh and drops the dead path.
  Store(CON_IN_VARIABLE, PciPath(9).Value());
  Run();
  EXPECT_EQ(Stored(CON_IN_VARIABLE), Instances({Keyboard, Com1, Com2, Card}).Value());
}

TEST_F(Policy, TheBootGoesOnWithoutAnyConsole) {
  // No console list can be stored now. The log must show the diagnostics directly after the
  // no-console action.
  RefuseVariableWrites();
  Run();
  EXPECT_THAT(Host::gMachine.DebugLog, HasSubstr("PlatformBdsNoConsoleAction\r\nPlatformBdsDiagnostics"));
}

TEST_F(Policy, TheChipsetIsSetUpAndOnlyAChannelWithADriveDecodes) {
  AddDrive(PciPath(1, 1) / ATAPI_DEVICE_PATH{.PrimarySecondary = 1});
  Run();
  // The primary channel's timing register is the low half and the secondary's the high half, each
  // with its decode bit on top. The one drive is on the secondary channel, so bit 31 alone is set.
  EXPECT_EQ(Config.Read(PciAddress(0, 1, 1, 0x40), 4), 0x8000'0000);
  // One byte for each interrupt link, lowest first: the first two links go to IRQ 11 and the last
  // two to IRQ 10.
  EXPECT_EQ(Config.Read(PciAddress(0, 1, 0, 0x60), 4), 0x0A0A'0B0BU);
  // The low byte is the interrupt line, 9, and the high byte the interrupt pin, 1.
  EXPECT_EQ(Config.Read(PciAddress(0, 1, 3, 0x3C), 2), 0x0109U);
  EXPECT_EQ(PmControl, 0x1C01U);
  EXPECT_THAT(BootDescriptions(), ElementsAre("EFI Hard Drive"));
}

TEST_F(Policy, TheFirstWritableDiskKeepsTheVariablesFromThenOn) {
  Storage::Install();
  const RamDisk Disks[] = {RamDisk{DiskImage::Fat({}), RamDisk::Kind::ReadOnlyDisk}, RamDisk{DiskImage::Fat({})},
                           RamDisk{DiskImage::Fat({})}};
  std::ranges::for_each(Disks, &RamDisk::Connect);
  Run();
  EXPECT_EQ(Disks[2].Writes, 0U);
  const UINTN Size = Disks[1].Image.ReadFile("NvVars").value().size();
  // Stored after the policy has finished, so the file can grow only if a later change is saved
  // too. The record also carries a name and other fields, hence more than 100 bytes.
  Store(u"Later", ByteVector(100));
  EXPECT_GT(Disks[1].Image.ReadFile("NvVars").value().size(), Size + 100);
}

TEST_F(Policy, TheConnectSequenceComesBeforeAllOtherDevices) {
  std::vector<UINT8> Connected;
  for (const UINT8 Slot : {8, 9}) {
    OnConnect(PciPath(Slot), [&, Slot](auto*) { Connected.push_back(Slot); });
  }
  const TestPath First = PciPath(9);
  const EFI_DEVICE_PATH_PROTOCOL* const Sequence[] = {First};
  PcdPlatformConnectSequence = Sequence;
  PlatformBdsConnectSequence();
  // Slot 9 is connected first for the sequence, then both slots are visited in bus order, which
  // reaches 9 a second time.
  EXPECT_THAT(Connected, ElementsAre(9, 8, 9));
}

TEST_F(Policy, TheLogoHidesTheCursorUnlessTheMemoryTestFails) {
  const ScriptedConsole Graphical{{.GraphicsModes = {{800, 600}}}};
  PlatformBdsDiagnostics(MEMORY_TEST_MINIMAL, /*QuietBoot=*/true, [](MEMORY_TEST_LEVEL) { return EFI_SUCCESS; });
  EXPECT_FALSE(gST->ConOut->Mode->CursorVisible);
  // Runs on the console whose cursor the first call has hidden, so the failing test has to bring
  // it back.
  PlatformBdsDiagnostics(MEMORY_TEST_MINIMAL, /*QuietBoot=*/true, [](MEMORY_TEST_LEVEL) { return EFI_DEVICE_ERROR; });
  EXPECT_TRUE(gST->ConOut->Mode->CursorVisible);
}

TEST_F(Policy, OnlyTheFullConfigurationIsBooted) {
  // Must be set before Run, as the policy asserts that the mode is 0, the full configuration.
  HobListGet()->BootMode = BOOT_IN_RECOVERY_MODE;
  EXPECT_ASSERTS(Run(), "BootMode == 0x00");
}

TEST_F(Policy, AKeyWithinTheWindowOpensTheSetupMenusAndIsConsumed) {
  Run();
  EXPECT_NEAR(VirtualTime(), 3'000'000, 200'000);
  EXPECT_THAT(mSetupTimeouts, ElementsAre());

  // One key for two runs: the first run consumes it, so the second adds no further entry.
  Console.TypeAhead(KEY_ENTER);
  Run();
  Run();
  EXPECT_THAT(mSetupTimeouts, ElementsAre(0xFFFF));
}

// The setup menus take the request themselves, when they open.
TEST_F(Policy, AnOperatingSystemCanAskForTheSetupMenusInsteadOfAKey) {
  Store(OS_INDICATIONS_VARIABLE, BytesOf(UINT64{0x100}));
  Run();
  EXPECT_THAT(mSetupTimeouts, ElementsAre());

  // Bit 0 is the request for the setup menus. The value 0x100 before lacked it, and 0x101 adds it
  // to the same other bit.
  Store(OS_INDICATIONS_VARIABLE, BytesOf(UINT64{0x101}));
  Run();
  EXPECT_THAT(mSetupTimeouts, ElementsAre(0xFFFF));
  EXPECT_EQ(Stored(OS_INDICATIONS_VARIABLE), ToVector(BytesOf(UINT64{0x101})));
}

TEST_F(Policy, ABootIsReportedOnce) {
  // Both reports get the same option. Together they may print a single line, the status text
  // followed by the description.
  BDS_OPTION_RECORD Option{.Description = StrDuplicate(u"Disk"), .StatusText = StrDuplicate(u"Failed. ")};
  PlatformBdsBootFail(Option, EFI_NOT_FOUND, nullptr, 0);
  PlatformBdsBootSuccess(Option);
  EXPECT_EQ(Console.Transcript, "Failed. Disk\n");
}

}  // namespace
