// Which Key#### values count, and which key strokes leave their option pending.

#include <Library/MathLib.h>

#include "Console/Console.h"
#include "Halvane/Hotkey.h"
#include "Halvane/Settings.h"
#include "Halvane/String.h"
#include "Support/BootTest.h"
#include "Support/ScriptedConsole.h"

namespace Halvane {
namespace {

constexpr UINT32 SHIFT = 1 << 8;
constexpr UINT32 CONTROL = 1 << 9;
constexpr UINT32 MENU = 1 << 12;

constexpr EFI_INPUT_KEY A = CharKey(u'a');
constexpr EFI_INPUT_KEY B = CharKey(u'b');
constexpr EFI_INPUT_KEY C = CharKey(u'c');

class Hotkeys : public BootTest {
 protected:
  // Options 1 and 2 start an image named by their number, on a device that appears only when it is connected.
  Hotkeys() {
    for (const UINT8 Number : {1, 2}) {
      const TestPath Card = PciPath(Number) / MAC_ADDR_DEVICE_PATH{};
      const ByteVector File = Image(std::to_string(Number), EFI_ABORTED);
      OnConnect(PciPath(Number), [=](auto*) { AddLoadFile(Card, File); });
      StoreBootOption(Number, u"Option", Card);
    }
  }

  static ByteVector KeyOption(UINT16 Option, const std::vector<EFI_INPUT_KEY>& Keys, UINT32 Modifiers = 0) {
    const UINT32 Head[] = {Modifiers | static_cast<UINT32>(Keys.size()) << 30, Crc32(Stored(BootOptionName(Option)))};
    ByteVector Value;
    for (const Bytes Field : {BytesOf(Head), BytesOf(Option), BytesAt(Keys.data(), 4 * Keys.size())}) {
      Value.insert(Value.end(), Field.begin(), Field.end());
    }
    return Value;
  }

  void WarmReset() {
    RestartVariables();
    RegisterBdsStrings();
    EXPECT_SUCCESS(StartHotkeyService());
    Console.emplace();
  }

  // The name of the image that the keys launch, if any.
  std::string Launch(const std::vector<EFI_INPUT_KEY>& Keys, UINT32 Modifiers = 0) {
    for (EFI_INPUT_KEY Key : Keys) {
      Console->TypeAhead(Key, Modifiers);
      gST->ConIn->ReadKeyStroke(gST->ConIn, &Key);
    }
    Started.clear();
    const EFI_STATUS Status = LaunchPendingHotkeyOption();
    EXPECT_EQ(Status, Started.empty() ? EFI_NOT_FOUND : EFI_SUCCESS);
    return Started.empty() ? "" : Started[0];
  }

  std::optional<ScriptedConsole> Console;
};

TEST_F(Hotkeys, AKeyStoredBeforeAResetBootsItsOptionOnceAndTheFirstKeyWins) {
  Store(u"Key000A", KeyOption(1, {A}));
  Store(u"Key0002", KeyOption(2, {B}));
  WarmReset();
  EXPECT_EQ(Stored(BOOT_OPTION_SUPPORT_VARIABLE), (ByteVector{3, 3, 0, 0}));
  EXPECT_EQ(AttributesOf(BOOT_OPTION_SUPPORT_VARIABLE), VARIABLE_BS_RT);

  EXPECT_EQ(Launch({A, B}), "1");
  EXPECT_TRUE(Console->Shows("Boot Failed. Option"));
  EXPECT_EQ(Launch({}), "");
  EXPECT_EQ(Launch({B}), "2");
}

TEST_F(Hotkeys, ModifiersMustAllBeOfOneHandUnlessTheDeviceKnowsNone) {
  Store(u"Key0000", KeyOption(1, {KEY_F9, A}, CONTROL | SHIFT | MENU));
  WarmReset();
  const std::pair<UINT32, const char*> Cases[] = {
      {0x8000'010A, "1"}, {0x8000'0105, "1"}, {0x8000'0109, ""}, {0x8000'000A, ""}, {0x8000'012A, ""}, {0, "1"},
  };
  for (const auto& [Modifiers, Expected] : Cases) {
    EXPECT_EQ(Launch({KEY_F9, A}, Modifiers), Expected) << Modifiers;
  }
}

TEST_F(Hotkeys, AWrongKeyStartsASequenceOverAndTheHigherNumberWinsATie) {
  Store(u"Key0010", KeyOption(2, {C, B, A}));
  Store(u"Key0001", KeyOption(1, {B, A}));
  WarmReset();
  EXPECT_EQ(Launch({C, B, A}), "2");
  EXPECT_EQ(Launch({C, C, B, A}), "1");
  EXPECT_EQ(Launch({B, B, A}), "");
}

TEST_F(Hotkeys, AStrokeThatPassesThroughTheCombinedInputCountsOnce) {
  ASSERT_SUCCESS(::Console::InstallCombinedInput());
  EFI_SIMPLE_TEXT_INPUT_PROTOCOL* Combined = gST->ConIn;
  Store(u"Key0000", KeyOption(1, {A, B}));
  WarmReset();
  Store(CON_IN_VARIABLE, DevicePathBytes(Console->Path.get()));
  ASSERT_SUCCESS(gBS->ConnectController(Console->Handle, nullptr, nullptr, /*Recursive=*/false));
  gST->ConIn = Combined;
  EXPECT_EQ(Launch({A, B}), "1");
}

TEST_F(Hotkeys, UnusableValuesAreIgnored) {
  Store(BOOT_OPTION_SUPPORT_VARIABLE, ByteVector(4));
  const ByteVector Whole = KeyOption(1, {A, {}});
  for (UINT16 Size = 1; Size < Whole.size(); ++Size) {
    Store(OptionName{u"Key", Size}, Bytes{Whole}.first(Size));
  }
  Store(u"Key010a", KeyOption(1, {A}));
  Store(u"Key0100", KeyOption(1, {}));
  Store(u"Key0101", KeyOption(9, {A}));
  Store(u"Key0102", KeyOption(2, {A}));
  StoreBootOption(2, u"Edited", PciPath(2) / MAC_ADDR_DEVICE_PATH{});
  Store(u"Key0103", KeyOption(1, {B}));
  WarmReset();
  EXPECT_EQ(Launch({A, {}}), "");

  VariableDelete(u"Boot0001");
  EXPECT_EQ(Launch({B}), "");
}

TEST_F(Hotkeys, AreNotOfferedWhileInputIsDeferred) {
  PcdDeferredConsoleInput = true;
  WarmReset();
  EXPECT_EQ(Stored(BOOT_OPTION_SUPPORT_VARIABLE), (ByteVector{2, 0, 0, 0}));
}

}  // namespace
}  // namespace Halvane
