// Keys from the terminal and the keyboard, and their way into the one console input.
#include <Library/VariableLib.h>

#include "Support/Chipset.h"
#include "Support/ScriptedConsole.h"

namespace {

using Keys = std::vector<EFI_INPUT_KEY>;

class Input : public ChipsetTest {
 protected:
  Input() { SetConsole(CON_IN_VARIABLE, {KEYBOARD_PATH.Get(), TERMINAL_PATH.Get()}); }
};

TEST_F(Input, TerminalBytesBecomeKeys) {
  const std::pair<std::string_view, Keys> CASES[] = {
      {"a\x7F\t\x03", {CharKey(u'a'), KEY_BACKSPACE, CharKey(CHAR_TAB), CharKey(3)}},
      {"\r\n\n\r", {KEY_ENTER, KEY_ENTER, KEY_ENTER}},
      {"\x1B[A\x1BOB\x1B[1;5C\x1B[6~", {KEY_UP, KEY_DOWN, KEY_RIGHT, KEY_PAGE_DOWN}},
      {"\x1BOP\x1B[15~\x1B[21;2~\x1B[24~", {ScanKey(SCAN_F1), ScanKey(SCAN_F5), KEY_F10, ScanKey(SCAN_F12)}},
      {"\x1B", {KEY_ESC}},
      {"\x1B\x1B[Dx\x1By", {KEY_ESC, KEY_LEFT, CharKey(u'x'), KEY_ESC, CharKey(u'y')}},
      {"\x1B[200~\x1B[18446744073709551617~\x1B[?1;2c\x1B[1\r", {KEY_ENTER}},
      {"é→😀\xC3z\x80", {CharKey(u'é'), CharKey(u'→'), CharKey(u'z')}},
  };
  Connect(TERMINAL_PATH.Get());
  for (const auto& [Typed, Expected] : CASES) {
    TypeOnSerial(Typed);
    EXPECT_EQ(ReadKeys(), Expected) << testing::PrintToString(Typed);
  }
}

// A terminal of the types with a plus sends Esc and a character for the keys that a VT100 lacks. (Octal escapes end
// after three digits, where a hexadecimal one would take the digit that follows.)
TEST_F(Input, EachTerminalTypeHasItsOwnKeys) {
  constexpr std::string_view PLUS_KEYS = "\0331\0330\033!\033@\033h\033k\033+\033-\033?\033/";
  const Keys Plus{ScanKey(SCAN_F1),   KEY_F10,           ScanKey(SCAN_F11),    ScanKey(SCAN_F12),
                  ScanKey(SCAN_HOME), ScanKey(SCAN_END), ScanKey(SCAN_INSERT), ScanKey(SCAN_DELETE),
                  KEY_PAGE_UP,        KEY_PAGE_DOWN};
  const Keys Apart{KEY_ESC, CharKey(u'1'), KEY_ESC, CharKey(u'h')};
  const std::tuple<EFI_GUID, std::string_view, Keys> CASES[] = {
      {EFI_VT_100_PLUS_GUID, PLUS_KEYS, Plus},
      {EFI_VT_UTF8_GUID, PLUS_KEYS, Plus},
      {EFI_VT_100_PLUS_GUID, "\033OP\033[A\033\033x", {ScanKey(SCAN_F1), KEY_UP, KEY_ESC, KEY_ESC, CharKey(u'x')}},
      {EFI_VT_100_GUID, "\0331\033h", Apart},
      {EFI_PC_ANSI_GUID, "\0331\033h", Apart},
      {EFI_VT_100_GUID, "\033OP\033[B", {ScanKey(SCAN_F1), KEY_DOWN}},
  };
  for (const auto& [Type, Typed, Expected] : CASES) {
    const DevicePathPtr Path =
        DevicePathAppendNodes(TERMINAL_PORT_PATH.Get(), FAST_LINE, MESSAGING_VENDOR_DEVICE_PATH{.Guid = Type});
    SetConsole(CON_IN_VARIABLE, {Path.get()});
    ASSERT_NE(Connect(Path.get()), nullptr);
    ConnectAll();
    TypeOnSerial(Typed);
    EXPECT_EQ(ReadKeys(), Expected) << testing::PrintToString(Type) << testing::PrintToString(Typed);
  }
}

TEST_F(Input, KeyboardCodesBecomeKeys) {
  const std::pair<std::deque<UINT8>, Keys> CASES[] = {
      {{0x1C, 0xF0, 0x1C, 0x59, 0x1C, 0x16, 0xF0, 0x59, 0x16},
       {CharKey(u'a'), CharKey(u'A'), CharKey(u'!'), CharKey(u'1')}},
      {{0x58, 0xF0, 0x58, 0x1C, 0x16, 0x12, 0x1C, 0xF0, 0x12, 0x58}, {CharKey(u'A'), CharKey(u'1'), CharKey(u'a')}},
      {{0xE0, 0x14, 0x21, 0xE0, 0xF0, 0x14, 0x21}, {CharKey(3), CharKey(u'c')}},
      {{0x76, 0x09, 0x5A, 0xE0, 0x4A, 0x00}, {KEY_ESC, KEY_F10, KEY_ENTER, CharKey(u'/')}},
      {{0xE1, 0x14, 0x77, 0xE1, 0xF0, 0x14, 0xF0, 0x77, 0x75}, {KEY_UP}},
      {{0x77, 0x75, 0xE0, 0x75}, {CharKey(u'8'), KEY_UP}},
  };
  Connect(KEYBOARD_PATH.Get());
  for (const auto& [Codes, Expected] : CASES) {
    KeyboardBytes = Codes;
    EXPECT_EQ(ReadKeys(), Expected) << testing::PrintToString(Codes);
  }
}

TEST_F(Input, KeysTypedAheadSurviveConnectingHoweverMany) {
  KeyboardBytes = {0x29};
  TypeOnSerial(std::string(100, 'x'));
  ConnectAll();

  EXPECT_SUCCESS(gBS->CheckEvent(gST->ConIn->WaitForKey));
  EXPECT_EQ(ReadKeys().size(), 101U);
  EXPECT_EQ(gBS->CheckEvent(gST->ConIn->WaitForKey), EFI_NOT_READY);
}

TEST_F(Input, ANotifiedKeyIsHeardOnceWithoutAReaderAndCanStillBeRead) {
  static int Heard;
  const auto Listen = [](EFI_HANDLE Device, UINT32 Modifier) {
    auto* Extended = ProtocolOn<EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL>(Device);
    const EFI_KEY_DATA Wanted{ScanKey(SCAN_F1), {EFI_SHIFT_STATE_VALID | Modifier, 0}};
    void* Handle = nullptr;
    const auto Hear = [](const EFI_KEY_DATA*) {
      ++Heard;
      return EFI_SUCCESS;
    };
    EXPECT_SUCCESS(Extended->RegisterKeyNotify(Extended, &Wanted, Hear, &Handle));
  };
  for (EFI_HANDLE Device : {Connect(KEYBOARD_PATH.Get()), Connect(TERMINAL_PATH.Get())}) {
    Listen(Device, EFI_LEFT_CONTROL_PRESSED);
    Listen(Device, EFI_RIGHT_CONTROL_PRESSED);
  }

  KeyboardBytes = {0x05, 0x14, 0x05};
  AdvanceTime(TIMER_SECOND);
  EXPECT_EQ(Heard, 1);
  TypeOnSerial("\x1BOP");
  AdvanceTime(TIMER_SECOND);
  EXPECT_EQ(Heard, 2);
  EXPECT_EQ(ReadKeys(), Keys(3, ScanKey(SCAN_F1)));
}

TEST_F(Input, OnlyDevicesOfConInAreReadButAllAreListed) {
  SetConsole(CON_IN_VARIABLE, {TERMINAL_PATH.Get()});
  ConnectAll();
  KeyboardBytes = {0x29};
  TypeOnSerial("\r");

  EXPECT_EQ(ReadKeys(), Keys{KEY_ENTER});
  const DevicePathPtr Both = DevicePathAppendInstance(KEYBOARD_PATH.Get(), TERMINAL_PATH.Get());
  EXPECT_TRUE(BytesEqual(VariableRead(CON_IN_DEV_VARIABLE).View(), DevicePathBytes(Both.get())));
}

}  // namespace
