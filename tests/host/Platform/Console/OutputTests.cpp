// What the terminal is sent, and which devices each console output writes to.
#include <Library/VariableLib.h>
#include <Protocol/SerialIo.h>

#include "Support/Chipset.h"
#include "Support/ScriptedConsole.h"

namespace {

// Drives the firmware's text console and compares the bytes the serial terminal is sent with the
// cells a second, scripted display holds. The fixture names both devices in the output variable
// and just the terminal in the error variable, then connects everything. Tests write through Out
// and collect the terminal's bytes with TakeSerialOutput, which hands over what has gathered since
// it was last called. Tests about the terminal alone first take the text protocol off Second, then
// store a new path and connect again.
class Output : public ChipsetTest {
 protected:
  Output() {
    Second.Install();
    SetConsole(CON_OUT_VARIABLE, {TERMINAL_PATH.Get(), Second.Path.get()});
    SetConsole(ERR_OUT_VARIABLE, {TERMINAL_PATH.Get()});
    ConnectAll();
  }

  // What the terminal gets for it.
  std::string Write(const std::u16string& Text) {
    // The status is dropped here, so a test that needs it calls OutputString itself. The result
    // also holds sequences left over from earlier calls.
    Out->OutputString(Out, Text.c_str());
    return TakeSerialOutput();
  }

  ScriptedConsole Second{{.GraphicsModes = {{320, 200}}, .AsSystemConsole = false}};
  // Read before the constructor's body connects anything, and used by tests after devices have
  // come and gone, so the console must stay at this address throughout.
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* Out = gST->ConOut;
};

// The terminal's own colours may be anything, so even the default attribute is sent as colours.
TEST_F(Output, TheTerminalGetsUtf8AndNothingThatIsAlreadyInForce) {
  EXPECT_EQ(TakeSerialOutput(), "");
  Out->EnableCursor(Out, false);
  Out->ClearScreen(Out);
  // Colours go out before the erase, and the cursor's state and place follow it, although the
  // cursor was hidden first. ESC and U+009B are dropped, since a terminal could take either as the
  // start of a command.
  EXPECT_EQ(Write(u"é─\r\nb\x1B\x9B"), "\x1B[0;37;40m\x1B[2J\x1B[?25l\x1B[1;1Hé─\r\nb");

  Out->SetCursorPosition(Out, 40, 20);
  Out->SetAttribute(Out, EFI_RED);
  // The cursor is back where "b" left it, and red was replaced before any text came. So just the
  // final colours are sent, with no move.
  Out->SetCursorPosition(Out, 1, 1);
  Out->SetAttribute(Out, EFI_YELLOW | EFI_BACKGROUND_BLUE);
  EXPECT_EQ(Write(u"c"), "\x1B[0;93;44mc");
  Out->SetAttribute(Out, EFI_YELLOW | EFI_BACKGROUND_BLUE);
  Out->SetCursorPosition(Out, 79, 1);
  // Positions count from 0 here and from 1 on the wire: column 79, row 1 becomes 2;80. "d" fills
  // the last column, so "e" gets an explicit move to 3;1 and does not depend on how the terminal
  // wraps.
  EXPECT_EQ(Write(u"de"), "\x1B[2;80Hd\x1B[3;1He");
  Out->SetAttribute(Out, EFI_LIGHTGRAY | EFI_BACKGROUND_BLACK);
  EXPECT_EQ(Write(u"f"), "\x1B[0;37;40mf");
}

// Whoever takes the terminal after boot services gets it in its own colours.
TEST_F(Output, TheTerminalIsGivenBackInItsOwnColoursAtTheEndOfBootServices) {
  Out->SetAttribute(Out, EFI_WHITE | EFI_BACKGROUND_BLUE);
  Out->EnableCursor(Out, false);
  Write(u"x");
  UINTN Size = 0;
  UINTN DescriptorSize = 0;
  // A size of zero makes this call report the room needed; the second call yields the key that
  // ExitBootServices demands.
  gBS->GetMemoryMap(&Size, nullptr, nullptr, &DescriptorSize, nullptr);
  std::vector<EFI_MEMORY_DESCRIPTOR> Map(Size / DescriptorSize);
  UINTN Key = 0;
  ASSERT_SUCCESS(gBS->GetMemoryMap(&Size, Map.data(), &Key, nullptr, nullptr));
  ASSERT_SUCCESS(gBS->ExitBootServices(gImageHandle, Key));
  EXPECT_EQ(TakeSerialOutput(), "\x1B[0m\x1B[?25h");
}

TEST_F(Output, TheLastCellScrollsOnlyWhenMoreTextFollows) {
  Write(u"top");
  // Columns run from 0 to 79. A refused move must leave the cursor behind "top", in column 3.
  EXPECT_EQ(Out->SetCursorPosition(Out, 80, 0), EFI_UNSUPPORTED);
  EXPECT_EQ(Out->SetCursorPosition(Out, 0, MAX_UINTN), EFI_UNSUPPORTED);
  EXPECT_EQ(Out->Mode->CursorColumn, 3);

  Out->SetCursorPosition(Out, 0, 24);
  // Eighty characters fill the bottom row exactly. The scroll stays pending, so "top" is still in
  // row 0 until "y" needs a cell and pushes the row of x up to 23.
  EXPECT_THAT(Write(std::u16string(80, u'x')), testing::Not(testing::HasSubstr("\n")));
  EXPECT_EQ(Second.Row(0), "top");

  EXPECT_THAT(Write(u"y"), testing::HasSubstr("\n"));
  EXPECT_EQ(Second.Row(23), std::string(80, 'x'));
  EXPECT_EQ(Second.Row(24), "y");
}

TEST_F(Output, EachConsoleWritesToItsOwnDevices) {
  gST->StdErr->OutputString(gST->StdErr, u"error");
  // "error" was not collected after it was written, so it arrives here ahead of "text"; Second
  // shows just the latter.
  EXPECT_THAT(Write(u"text"), testing::EndsWith("errortext"));
  EXPECT_EQ(Second.Transcript, "text");
}

TEST_F(Output, ConsolesOutliveTheDisconnectionOfEveryDevice) {
  // Counted while everything is connected, so the same count after reconnecting shows that the
  // round trip leaks no pool.
  const UINTN Blocks = LivePoolBlocks();
  EXPECT_EQ(ProtocolOn<EFI_GRAPHICS_OUTPUT_PROTOCOL>(gST->ConsoleOutHandle), &*Second.Display);
  for (EFI_HANDLE Handle : HandleList::All()) {
    gBS->DisconnectController(Handle, nullptr, nullptr);
  }

  Out->SetAttribute(Out, EFI_WHITE);
  // With no device left, the console still keeps its own cursor and attribute. The line break
  // moves it to row 1, which is where "back" appears later, in the white set above.
  EXPECT_EQ(Write(u"lost\r\n"), "");
  EXPECT_EQ(ProtocolOn<EFI_GRAPHICS_OUTPUT_PROTOCOL>(gST->ConsoleOutHandle), nullptr);
  EXPECT_FALSE(VariableRead(CON_OUT_DEV_VARIABLE));

  ConnectAll();
  EXPECT_THAT(Write(u"back"), testing::EndsWith("back"));
  EXPECT_EQ(Second.Row(1), "back");
  EXPECT_EQ(Second.AttributeOf("back"), EFI_WHITE);
  EXPECT_NE(ProtocolOn<EFI_GRAPHICS_OUTPUT_PROTOCOL>(gST->ConsoleOutHandle), nullptr);
  EXPECT_EQ(LivePoolBlocks(), Blocks);
}

TEST_F(Output, ARunningTerminalFollowsEachChangeOfItsPath) {
  constexpr UART_DEVICE_PATH SLOW_LINE{.BaudRate = 300, .DataBits = 7, .Parity = EvenParity, .StopBits = TwoStopBits};
  constexpr UART_FLOW_CONTROL_DEVICE_PATH HANDSHAKE{.FlowControlMap = UART_FLOW_CONTROL_HARDWARE};
  constexpr MESSAGING_VENDOR_DEVICE_PATH VT_UTF8{.Guid = EFI_VT_UTF8_GUID};

  UninstallProtocols<EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL>(Second.Handle, &Second);

  for (const DevicePathPtr& Path : {DevicePathAppendNodes(TERMINAL_PORT_PATH.Get(), FAST_LINE, VT_UTF8),
                                    DevicePathAppendNodes(TERMINAL_PORT_PATH.Get(), SLOW_LINE, PC_ANSI),
                                    DevicePathAppendNodes(TERMINAL_PORT_PATH.Get(), SLOW_LINE, HANDSHAKE, PC_ANSI)}) {
    SetConsole(CON_OUT_VARIABLE, {Path.get()});
    ASSERT_NE(Connect(Path.get()), nullptr);
    ConnectAll();
    EXPECT_THAT(Write(u"here"), testing::EndsWith("here"));
    // The variable must equal this one path, so the path of the round before has to be gone from
    // it.
    EXPECT_TRUE(BytesEqual(VariableRead(CON_OUT_DEV_VARIABLE).View(), DevicePathBytes(Path.get())));
  }
  // Both registers reflect the last path. 115200 / 300 = 384, and 0x1E is 0x02 for seven data
  // bits, 0x04 for two stop bits, 0x08 for parity and 0x10 for even.
  EXPECT_EQ(Divisor, 384);
  EXPECT_EQ(LineControl, 0x1E);
  auto* Serial = LocateProtocol<EFI_SERIAL_IO_PROTOCOL>();
  UINT32 Controls = 0;
  Serial->GetControl(Serial, &Controls);
  EXPECT_NE(Controls & EFI_SERIAL_HARDWARE_FLOW_CONTROL_ENABLE, 0U);

  EXPECT_EQ(Connect(FixedDevicePath{PCI_ROOT_NODE, ISA_BRIDGE, AcpiNode(PNP_SERIAL_PORT, 1), FAST_LINE, PC_ANSI}.Get()),
            nullptr);
}

TEST_F(Output, EachTerminalTypeGetsTheCharactersItCanShow) {
  constexpr std::u16string_view TEXT = u"┌─┐│└┘ ►▲▼ ←↑→↓ aé";
  constexpr std::string_view ASCII = "+-+|++ >^v <^>v a?";
  const std::pair<EFI_GUID, std::string_view> CASES[] = {
      {EFI_PC_ANSI_GUID, "┌─┐│└┘ ►▲▼ ←↑→↓ aé"},
      {EFI_VT_100_GUID, ASCII},
      {EFI_VT_100_PLUS_GUID, ASCII},
      {EFI_VT_UTF8_GUID, "┌─┐│└┘ ►▲▼ ←↑→↓ aé"},
  };
  UninstallProtocols<EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL>(Second.Handle, &Second);
  for (const auto& [Type, Expected] : CASES) {
    const DevicePathPtr Path =
        DevicePathAppendNodes(TERMINAL_PORT_PATH.Get(), FAST_LINE, MESSAGING_VENDOR_DEVICE_PATH{.Guid = Type});
    SetConsole(CON_OUT_VARIABLE, {Path.get()});
    ASSERT_NE(Connect(Path.get()), nullptr);
    ConnectAll();
    Out->SetCursorPosition(Out, 0, 3);
    // Discards what connecting and moving the cursor sent, so that the next take concerns the
    // text.
    TakeSerialOutput();
    // The copy supplies the terminating null, which a string view does not promise.
    const EFI_STATUS Status = Out->OutputString(Out, std::u16string{TEXT}.c_str());
    EXPECT_THAT(TakeSerialOutput(), testing::EndsWith(Expected)) << testing::PrintToString(Type);
    EXPECT_EQ(Status, Expected == ASCII ? EFI_WARN_UNKNOWN_GLYPH : EFI_SUCCESS);
    // Lines and arrows with an ASCII substitute count as showable, even on the types that warned
    // about the whole text.
    EXPECT_EQ(Out->TestString(Out, u"─►"), EFI_SUCCESS);
  }
}

}  // namespace
