// The console lists, the settings of the COM ports, and the text mode.

#include <Guid/Terminal.h>
#include <Library/GenericBdsLib/Reset.h>
#include <Protocol/SerialIo.h>

#include "Halvane/Pages/ConsoleMode.h"
#include "MaintenanceTest.h"

namespace Halvane {
namespace {

using testing::AllOf;
using testing::Contains;
using testing::HasSubstr;

constexpr UART_DEVICE_PATH FAST{.BaudRate = 115200, .DataBits = 8, .Parity = NoParity, .StopBits = OneStopBit};
constexpr UART_DEVICE_PATH SLOW{.BaudRate = 9600, .DataBits = 7, .Parity = EvenParity, .StopBits = TwoStopBits};
constexpr UART_FLOW_CONTROL_DEVICE_PATH HANDSHAKE{.FlowControlMap = UART_FLOW_CONTROL_HARDWARE};
constexpr MESSAGING_VENDOR_DEVICE_PATH ANSI{.Guid = EFI_PC_ANSI_GUID};
constexpr MESSAGING_VENDOR_DEVICE_PATH UTF8{.Guid = EFI_VT_UTF8_GUID};

TestPath Com(UINT32 Uid) {
  return AcpiNode(PNP_SERIAL_PORT, Uid);
}

class ConsolePages : public MaintenanceTest {
 protected:
  // The ports are found out of order, and their numbers have a gap.
  ConsolePages() {
    for (const UINT32 Uid : {3, 0}) {
      EFI_HANDLE Handle = DeviceAt(Com(Uid) / FAST);
      InstallProtocols(Handle, &Serial);
    }
    Store(CON_OUT_DEV_VARIABLE, Instances({Video, Com(0) / FAST / ANSI}).Value(), VARIABLE_BS_RT);
    Store(CON_IN_DEV_VARIABLE, Instances({Com(0) / FAST / ANSI, Keyboard}).Value(), VARIABLE_BS_RT);
    Store(CON_OUT_VARIABLE, Instances({Video, Com(0) / FAST / ANSI}).Value());
    Store(CON_IN_VARIABLE, Instances({Keyboard, Com(0) / FAST / ANSI}).Value());
  }

  void OpenPort(const char* Name) { Choose({"Console Options", "COM Attribute Setup Page", Name}); }

  const TestPath Video = PciPath(2);
  const TestPath Keyboard = AcpiNode(PNP_KEYBOARD);
  EFI_SERIAL_IO_MODE Line{.BaudRate = 115200, .DataBits = 8, .Parity = NoParity, .StopBits = OneStopBit};
  EFI_SERIAL_IO_PROTOCOL Serial{.GetControl = Unsupported, .Mode = &Line};
};

TEST_F(ConsolePages, DevicesAndTerminalsAreChosenAndAnEmptyConsoleHasNoVariable) {
  Choose({"Console Options", "Console Output Device Select", "Serial(0x3)", "PciRoot(0x0)/Pci(0x2,0x0)"});
  CommitRefusedThenAccepted(CON_OUT_VARIABLE, [&] {
    EXPECT_EQ(Stored(CON_OUT_VARIABLE), Instances({Video, Com(0) / FAST / ANSI}).Value());
  });
  Choose({"Console Input Device Select", "Acpi(PNP0303", "Serial(0x0)", COMMIT});
  Visit();
  EXPECT_EQ(Stored(CON_OUT_VARIABLE), Instances({Com(0) / FAST / ANSI, Com(3) / FAST / ANSI}).Value());
  EXPECT_EQ(AttributesOf(CON_IN_VARIABLE), 0U);
}

TEST_F(ConsolePages, SavingOnTheWayOutWritesTheConsoleOfThePage) {
  Choose({"Console Options", "Console Input Device Select", "Serial(0x0)"});
  Console.Press({KEY_ESC, KEY_ESC, KEY_ESC}).ExpectText("Changes have not saved.").Type(u"y");
  EXPECT_TRUE(Visit());
  EXPECT_EQ(Stored(CON_IN_VARIABLE), Keyboard.Value());
  EXPECT_EQ(Stored(CON_OUT_VARIABLE), Instances({Video, Com(0) / FAST / ANSI}).Value());
}

TEST_F(ConsolePages, APortsSettingsReachEveryConsoleOrNone) {
  OpenPort("Serial(0x0)");
  Pick("Set COM Baud Rate", "9600");
  Pick("Set COM Data Bits", "7");
  Pick("Set COM Parity", "Even");
  Pick("Set COM Stop Bits", "Two");
  Pick("Set COM Terminal Type", "VT_UTF8");
  Pick("Set COM Flow Control", "Hardware");
  CommitRefusedThenAccepted(CON_OUT_VARIABLE, [&] {
    EXPECT_EQ(Stored(CON_IN_VARIABLE), Instances({Keyboard, Com(0) / FAST / ANSI}).Value());
  });
  Visit();
  const TestPath Terminal = Com(0) / SLOW / HANDSHAKE / UTF8;
  EXPECT_EQ(Stored(CON_IN_VARIABLE), Instances({Keyboard, Terminal}).Value());
  EXPECT_EQ(Stored(CON_OUT_VARIABLE), Instances({Video, Terminal}).Value());
  EXPECT_TRUE(Stored(ERR_OUT_VARIABLE).empty());
}

// An operating system, or a restored NvVars, may give each console the port with settings of its own.
TEST_F(ConsolePages, EachConsoleShowsAndKeepsTheSettingsItHoldsForAPort) {
  const TestPath Slow = Com(0) / SLOW / HANDSHAKE / UTF8;
  Store(CON_IN_VARIABLE, Instances({Keyboard, Slow}).Value());
  Choose("Console Options");
  for (const char* Page : {"Console Input Device Select", "Console Output Device Select"}) {
    Choose(Page).Check([this] {
      EXPECT_THAT(MenuLines(), Contains(AllOf(HasSubstr("Serial(0x0)"), HasSubstr("[X]")))) << Console.Text();
    });
    Choose(COMMIT);
  }
  Visit();
  EXPECT_EQ(Stored(CON_IN_VARIABLE), Instances({Keyboard, Slow}).Value());
  EXPECT_EQ(Stored(CON_OUT_VARIABLE), Instances({Video, Com(0) / FAST / ANSI}).Value());
}

TEST_F(ConsolePages, EachInstanceSpeaksOnlyForItsOwnPort) {
  const TestPath OnCard = PciPath(5) / UART_DEVICE_PATH{.BaudRate = 300} / ANSI;
  const TestPath Consoles = Instances({Com(0) / SLOW / HANDSHAKE / UTF8, Com(3) / FAST / ANSI});
  Store(CON_IN_VARIABLE, {});
  Store(CON_OUT_VARIABLE, Instances({Com(9) / FAST / ANSI, Consoles, OnCard}).Value());
  Store(CON_OUT_DEV_VARIABLE, OnCard.Value(), VARIABLE_BS_RT);
  OpenPort("Serial(0x0)");
  Console.ExpectText("<9600>").ExpectText("<VT_UTF8>").ExpectText("<Hardware>");
  Choose(COMMIT);
  Visit();
  EXPECT_EQ(Stored(CON_OUT_VARIABLE), Instances({OnCard, Consoles}).Value());
}

TEST_F(ConsolePages, BrokenPathsAndShortNodesAreNoConsoles) {
  Store(CON_OUT_DEV_VARIABLE, ByteVector{1, 1, 0xFF, 0x7F}, VARIABLE_BS_RT);
  Store(CON_OUT_VARIABLE, ByteVector{2, 1, 0, 0});
  Store(CON_IN_VARIABLE, Instances({Com(0) / CutShort(SLOW, 4), CutShort(AcpiNode(PNP_SERIAL_PORT), 8) / SLOW,
                                    Com(3) / FAST / CutShort(HANDSHAKE, 20)})
                             .Value());
  Choose({"Console Options", "Console Output Device Select"});
  Console.ExpectText("Serial(0x3)").ExpectNoText("[X]");
  Choose({DISCARD, "COM Attribute Setup Page", "Serial(0x0)"});
  Console.ExpectText("<115200>");
  Visit();
}

TEST_F(ConsolePages, AnotherTextModeAsksForAReset) {
  Choose({"Console Options", "Console Output Mode Select"});
  Console.ExpectText("<80 x 25>");
  Pick("Set Console Output Mode", "100 x 31");
  Choose(COMMIT);
  Console.Press({KEY_ESC, KEY_ESC});
  EXPECT_TRUE(Visit());
  EXPECT_EQ(PcdSetupTextColumns, 100U);
  EXPECT_EQ(PcdSetupTextRows, 31U);
  EXPECT_TRUE(IsResetPending());
}

}  // namespace
}  // namespace Halvane
