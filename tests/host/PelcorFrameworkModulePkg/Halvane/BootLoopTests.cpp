// The order in which the boot loop tries its options.

#include "Halvane/BootSequence.h"
#include "Halvane/Settings.h"
#include "Halvane/String.h"
#include "Support/BootTest.h"
#include "Support/ScriptedConsole.h"

namespace Halvane {
namespace {

using testing::ElementsAre;

class BootLoop : public BootTest {
 protected:
  BootLoop() { RegisterBdsStrings(); }

  // Its device appears only when the option is connected, and its image is named by the number.
  void AddOption(UINT8 Number, EFI_STATUS Result, UINT32 Attributes = LOAD_OPTION_ACTIVE) {
    const TestPath Card = PciPath(Number) / MAC_ADDR_DEVICE_PATH{};
    OnConnect(PciPath(Number), [=, this](auto*) { AddLoadFile(Card, Image(std::to_string(Number), Result)); });
    StoreBootOption(Number, u"Option", Card, Attributes);
  }

  static void SetBootNext(Bytes Value) {
    Store(BOOT_NEXT_VARIABLE, Value);
    RememberBootNext();
  }

  std::vector<std::string> Pass(BootSequence& Sequence) {
    Sequence.RunPass();
    return std::exchange(Started, {});
  }

  ScriptedConsole Console;
};

TEST_F(BootLoop, BootNextComesFirstOnceAndInactiveOptionsNever) {
  AddOption(1, EFI_ABORTED);
  AddOption(2, EFI_SUCCESS, 0);
  AddOption(3, EFI_ABORTED);
  StoreOrder({1, 2, 3});
  SetBootNext(ByteVector{3, 0});

  BootSequence Sequence;
  EXPECT_EQ(Stored(BOOT_NEXT_VARIABLE), ByteVector{});
  EXPECT_THAT(Pass(Sequence), ElementsAre("3", "1", "3"));
  Sequence.Reload();
  EXPECT_THAT(Pass(Sequence), ElementsAre("1", "3"));
}

TEST_F(BootLoop, BootNextStaysInFrontWhileImagesReturnSuccess) {
  AddOption(1, EFI_SUCCESS);
  AddOption(2, EFI_ABORTED);
  StoreOrder({1});
  SetBootNext(ByteVector{2, 0});

  BootSequence Sequence;
  EXPECT_THAT(Pass(Sequence), ElementsAre("2", "1"));
  Sequence.Reload();
  EXPECT_THAT(Pass(Sequence), ElementsAre("2", "1"));
}

TEST_F(BootLoop, OnceBootNextIsDroppedNoOtherOptionTakesItsPlace) {
  AddOption(1, EFI_ABORTED);
  AddOption(2, EFI_SUCCESS);
  AddOption(3, EFI_SUCCESS);
  StoreOrder({1});
  SetBootNext(ByteVector{1, 0});

  BootSequence Sequence;
  Pass(Sequence);
  for (const UINT16 Chosen : {2, 3}) {
    StoreOrder({Chosen});
    Sequence.Reload();
    EXPECT_THAT(Pass(Sequence), ElementsAre(std::to_string(Chosen)));
  }
}

TEST_F(BootLoop, AnUnusableBootNextIsDeletedAndPassedOver) {
  AddOption(1, EFI_SUCCESS);
  AddOption(2, EFI_SUCCESS);
  Store(u"Boot0003", ByteVector(9));
  StoreOrder({1});
  for (const ByteVector& Value : {ByteVector{2}, ByteVector{3, 0}, ByteVector{4, 0}}) {
    SetBootNext(Value);
    BootSequence Sequence;
    EXPECT_THAT(Pass(Sequence), ElementsAre("1"));
    EXPECT_EQ(Stored(BOOT_NEXT_VARIABLE), ByteVector{});
  }
}

TEST_F(BootLoop, WithoutAnyOptionTheDevicesAreEnumerated) {
  AddLoadFile(PciPath(1), Image("network"));
  BootSequence Sequence;
  EXPECT_THAT(Pass(Sequence), ElementsAre("network"));
}

TEST_F(BootLoop, DeferredInputIsAskedForOnlyWhenAPassIsOver) {
  constexpr EFI_GUID INPUT_WANTED = "DB4E8151-57ED-4BED-8833-6751B5D1A8D7"_guid;
  EFI_EVENT Listener = nullptr;
  ASSERT_SUCCESS(gBS->CreateEventEx(
      EVT_NOTIFY_SIGNAL, TPL_CALLBACK, [](EFI_EVENT, void*) { Host::Stop(); }, nullptr, &INPUT_WANTED, &Listener));
  PcdDeferredConsoleInput = true;
  AddOption(1, EFI_ABORTED);
  StoreOrder({1});
  Host::RunUntilStop(RunBootSequence);
  EXPECT_THAT(Started, ElementsAre("1"));
}

}  // namespace
}  // namespace Halvane
