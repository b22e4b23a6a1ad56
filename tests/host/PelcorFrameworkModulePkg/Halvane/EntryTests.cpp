// From the image's entry to the first boot, and what is set up on the way.

#include <Library/GenericBdsLib/Reset.h>
#include <Library/MathLib.h>
#include <Protocol/Bds.h>

#include "Halvane/BdsEntry.h"
#include "Halvane/Language.h"
#include "Halvane/String.h"
#include "Hii/Hii.h"
#include "Support/BootTest.h"
#include "Support/ScriptedConsole.h"

namespace Halvane {
namespace {

using testing::ElementsAre;
using Entry = PlatformTest;
using StartUp = BootTest;

TEST_F(Entry, StartsTheDriverOptionsAndThenBootsBootNext) {
  ASSERT_SUCCESS(Hii::Install());
  ScriptedConsole Console;
  Store(CON_IN_VARIABLE, DevicePathBytes(Console.Path.get()));
  Store(CON_OUT_VARIABLE, DevicePathBytes(Console.Path.get()));

  const auto Driver = [](EFI_HANDLE) {
    AddFileSystem(PciPath(2))[u"\\os.efi"] = NativeImage([](EFI_HANDLE) -> EFI_STATUS { Host::Stop(); });
    return EFI_SUCCESS;
  };
  AddFileSystem(PciPath(1))[u"\\fs.efi"] = NativeImage(Driver, IMAGE_SUBSYSTEM_EFI_BOOT_SERVICE_DRIVER);
  Store(u"Driver0000", OptionValue(u"File system", (PciPath(1) / FileNode(u"\\fs.efi")).Value()));
  StoreOrder({0}, DRIVER_ORDER_VARIABLE);
  StoreBootOption(7, u"System", PciPath(2) / FileNode(u"\\os.efi"));
  Store(BOOT_NEXT_VARIABLE, ByteVector{7, 0});

  ASSERT_SUCCESS(DriverImageEntry(gHalvaneImage, gImageHandle, gST));
  auto* Bds = LocateProtocol<EFI_BDS_ARCH_PROTOCOL>();
  Host::RunUntilStop([&] { Bds->Entry(Bds); });

  EXPECT_THAT(Stored(BOOT_CURRENT_VARIABLE), ElementsAre(7, 0));
  EXPECT_EQ(gStatusCodes.front().Value, 0x0305'1005);
  EXPECT_EQ(gStatusCodes.front().CallerId, "FC5C7020-1A48-4198-9BE2-EAD5ABC8CF2F"_guid);
  EXPECT_EQ(Stored(OS_INDICATIONS_SUPPORTED_VARIABLE), ToVector(BytesOf(UINT64{1})));
  EXPECT_EQ(Stored(PLATFORM_LANG_VARIABLE), TextBytes("en-US"));
  EXPECT_EQ(std::u16string{gST->FirmwareVendor}, u"Quarvel");
  EXPECT_EQ(gST->FirmwareRevision, 0x0001'0000);
  const UINT32 Checksum = std::exchange(gST->Hdr.CRC32, 0);
  EXPECT_EQ(Checksum, Crc32(BytesOf(*gST)));
}

TEST_F(StartUp, MalformedVariablesAreDeletedWhateverTheirAttributes) {
  const auto Requests = [](UINT8 Bits, UINTN Size) {
    ByteVector Value(Size);
    Value[0] = Bits;
    return Value;
  };
  const std::tuple<const CHAR16*, ByteVector, UINT32, bool> CASES[] = {
      {OS_INDICATIONS_VARIABLE, Requests(1, 8), VARIABLE_NV_BS_RT, true},
      {OS_INDICATIONS_VARIABLE, Requests(2, 16), VARIABLE_NV_BS_RT, true},
      {OS_INDICATIONS_VARIABLE, Requests(1, 4), VARIABLE_NV_BS_RT, false},
      {OS_INDICATIONS_VARIABLE, Requests(3, 8), VARIABLE_NV_BS_RT, false},
      {OS_INDICATIONS_VARIABLE, Requests(1, 8), VARIABLE_BS_RT, false},
      {CON_OUT_VARIABLE, PciPath(1).Value(), VARIABLE_NV_BS_RT, true},
      {CON_IN_VARIABLE, {0x7F, 0xFF}, VARIABLE_NV_BS_RT, false},
      {ERR_OUT_VARIABLE, {1, 1, 6, 0, 0, 0}, VARIABLE_BS_RT, false},
  };
  for (const auto& [Name, Value, Attributes, Stays] : CASES) {
    Store(Name, Value, Attributes);
    NormalizeGlobalVariables();
    EXPECT_EQ(Stored(Name), Stays ? Value : ByteVector{});
  }

  Store(CON_IN_VARIABLE, ByteVector(1));
  Store(OS_INDICATIONS_VARIABLE, ByteVector(1));
  RefuseVariableWrites();
  NormalizeGlobalVariables();
}

class Languages : public BootTest, public testing::WithParamInterface<std::pair<ByteVector, bool>> {};

TEST_P(Languages, AnUnusableLangIsReplacedButAnyPlatformLangStays) {
  const auto& [Lang, Stays] = GetParam();
  Store(LANG_VARIABLE, Lang);
  Store(PLATFORM_LANG_VARIABLE, TextBytes("xx"));
  InitLanguageVariables(/*LangCodesSettingRequired=*/true);
  EXPECT_EQ(Stored(LANG_VARIABLE), Stays ? Lang : TextBytes("eng"));
  EXPECT_EQ(Stored(PLATFORM_LANG_VARIABLE), TextBytes("xx"));
  EXPECT_EQ(Stored(LANG_CODES_VARIABLE), TextBytes("engfraengfra"));
  EXPECT_EQ(Stored(PLATFORM_LANG_CODES_VARIABLE), TextBytes("en;fr;en-US;fr-FR"));
}

INSTANTIATE_TEST_SUITE_P(, Languages,
                         testing::Values(std::pair{TextBytes("fra"), true}, std::pair{TextBytes("ngf"), false},
                                         std::pair{TextBytes("fra-FRA"), false}, std::pair{ByteVector{'f', 'r'}, false},
                                         std::pair{ByteVector{}, false}));

TEST_F(StartUp, StringsFollowThePlatformLanguageEvenWithoutItsTerminator) {
  RegisterBdsStrings();
  EXPECT_EQ(std::u16string{LookupBdsString(165).get()}, u"Boot Failed. ");
  EXPECT_EQ(std::u16string{LookupBdsString(153).get()}, u"");
  Store(PLATFORM_LANG_VARIABLE, ByteVector{'f', 'r'});
  EXPECT_EQ(std::u16string{LookupBdsString(166).get()}, u"Charge Réussi - ");
  EXPECT_EQ(std::u16string{LookupBdsString(104).get()}, u"None");
}

TEST(LanguageList, IsWalkedUpToItsTerminator) {
  std::vector<std::string> Codes;
  for (const CHAR8* Cursor = "en;fr-FR"; *Cursor != '\0';) {
    CHAR8 Code[sizeof("fr-FR")];
    TakeNextLanguageCode(&Cursor, Code);
    Codes.emplace_back(Code);
  }
  EXPECT_THAT(Codes, ElementsAre("en", "fr-FR"));
}

TEST_F(StartUp, APendingResetWaitsForEnter) {
  ScriptedConsole Console;
  EXPECT_TRUE(Console.Run(BdsLibPromptResetIfPending));

  SetResetPending();
  Console.ExpectText("Configuration changed. Reset to apply it Now.").Press(KEY_ESC);
  Console.Check([] { EXPECT_THAT(gResets, ElementsAre()); }).Press(KEY_ENTER);
  Console.Run(BdsLibPromptResetIfPending);
  EXPECT_THAT(gResets, ElementsAre(EfiResetCold));
}

}  // namespace
}  // namespace Halvane
