// Reading, checking and registering load options.

#include "Support/BootTest.h"

namespace {

using testing::ElementsAre;
using LoadOptions = BootTest;

const TestPath DISK = PciPath(1, 1) / ATAPI_DEVICE_PATH{};

TEST_F(LoadOptions, ARecordHoldsTheFirstPathAndTheDataBehindAllPaths) {
  ByteVector Paths = DISK.Value();
  std::ranges::copy(ByteVector{PciPath(9).Value()}, std::back_inserter(Paths));
  Store(u"Boot00AF", OptionValue(u"Disk", Paths, LOAD_OPTION_HIDDEN, TextBytes("quiet")));

  const auto Option = ReadOptionRecord(u"Boot00AF");
  ASSERT_NE(Option, nullptr);
  EXPECT_EQ(Option->LoadOptionNumber, 0xAF);
  EXPECT_EQ(Option->OptionAttributes, LOAD_OPTION_HIDDEN);
  EXPECT_EQ(std::u16string{Option->Description.get()}, u"Disk");
  EXPECT_EQ(TestPath::Of(Option->DevicePath.get()), DISK);
  EXPECT_EQ(ToVector(BytesAt(Option->LoadOptions.get(), Option->LoadOptionsSize)), TextBytes("quiet"));
}

TEST_F(LoadOptions, MalformedValuesAreRefusedWithoutAReadPastTheirEnd) {
  const ByteVector Good = OptionValue(u"Disk", DISK.Value());
  EXPECT_TRUE(IsLoadOptionWellFormed(Good));
  for (UINTN Size = 0; Size < Good.size(); ++Size) {
    EXPECT_FALSE(IsLoadOptionWellFormed(ToVector(Bytes{Good}.first(Size)))) << Size;
  }
  const ByteVector BAD_PATHS[] = {
      {},
      {0x7F, 0xFF},
      {0x01, 0x01, 2, 0, 0x7F, 0xFF, 4, 0},
      {0x01, 0x01, 4, 0, 0x7F},
      {0x01, 0x01, 9, 0, 0x7F, 0xFF, 4, 0},
      {0x7F, 0xFF, 6, 0, 0, 0},
  };
  for (const ByteVector& Path : BAD_PATHS) {
    EXPECT_FALSE(IsLoadOptionWellFormed(ToVector(OptionValue(u"Bad", Path)))) << testing::PrintToString(Path);
  }
}

TEST_F(LoadOptions, AnOrderYieldsItsWellFormedOptionsAndTheirNumbers) {
  LIST_NODE List = EmptyList(List);
  EXPECT_EQ(BdsLibLoadOptionsFromOrder(List, DRIVER_ORDER_VARIABLE), EFI_OUT_OF_RESOURCES);

  Store(u"Driver000A", OptionValue(u"A", DISK.Value()));
  Store(u"Driver0002", OptionValue(u"B", DISK.Value()));
  Store(u"Driver0003", ByteVector(6));
  StoreOrder({0xA, 3, 7, 2}, DRIVER_ORDER_VARIABLE);
  const UINTN Blocks = LivePoolBlocks();
  EXPECT_SUCCESS(BdsLibLoadOptionsFromOrder(List, DRIVER_ORDER_VARIABLE));
  ASSERT_EQ(OptionsOf(List).Count(), 2);
  EXPECT_EQ(OptionsOf(List).First()->LoadOptionNumber, 0xA);
  EXPECT_EQ(OptionsOf(List).Last()->LoadOptionNumber, 2);

  FreeOptionRecords(List);
  EXPECT_EQ(LivePoolBlocks(), Blocks);
}

TEST_F(LoadOptions, ANewOptionTakesTheLowestNumberWithoutAVariable) {
  StoreBootOption(0, u"Unlisted", PciPath(7));
  Store(u"Boot0001", ByteVector(3));
  EXPECT_SUCCESS(BdsLibAddLoadOption(DISK, u"Disk", BOOT_ORDER_VARIABLE));
  EXPECT_SUCCESS(BdsLibAddLoadOption(PciPath(8), u"Other", BOOT_ORDER_VARIABLE));
  EXPECT_THAT(StoredOrder(), ElementsAre(2, 3));
  EXPECT_EQ(Stored(u"Boot0002"), OptionValue(u"Disk", DISK.Value()));
  EXPECT_EQ(AttributesOf(u"Boot0002"), VARIABLE_NV_BS_RT);

  RefuseVariableWrites(EFI_OUT_OF_RESOURCES, u"Boot0004");
  EXPECT_EQ(BdsLibAddLoadOption(PciPath(9), u"Refused", BOOT_ORDER_VARIABLE), EFI_OUT_OF_RESOURCES);
  EXPECT_THAT(StoredOrder(), ElementsAre(2, 3));
}

TEST_F(LoadOptions, AListedPathIsRewrittenOnlyForAnotherDescription) {
  const ByteVector LongEnd = OptionValue(u"Matches nothing", ByteVector{0x7F, 0xFF, 6, 0, 0, 0});
  const ByteVector Edited = OptionValue(u"Disk", DISK.Value(), LOAD_OPTION_HIDDEN, TextBytes("data"));
  Store(u"Boot0000", LongEnd);
  Store(u"Boot0004", Edited);
  StoreOrder({0, 4});

  EXPECT_SUCCESS(BdsLibAddLoadOption(DISK, u"Disk", BOOT_ORDER_VARIABLE));
  EXPECT_EQ(Stored(u"Boot0004"), Edited);
  EXPECT_SUCCESS(BdsLibAddLoadOption(DISK, u"Disk 1", BOOT_ORDER_VARIABLE));
  EXPECT_EQ(Stored(u"Boot0004"), OptionValue(u"Disk 1", DISK.Value()));
  EXPECT_EQ(Stored(u"Boot0000"), LongEnd);
  EXPECT_THAT(StoredOrder(), ElementsAre(0, 4));
}

TEST_F(LoadOptions, OnlyExactGlobalNamesCountAsStoredOptions) {
  for (const CHAR16* Name :
       {u"Boot00F0", u"Boot000a", u"Boot10", u"Boot00010", u"Boox0003", u"Boot0002", u"Boot000A"}) {
    Store(Name, ByteVector(1));
  }
  Store(u"Boot0005", ByteVector(1), VARIABLE_NV_BS_RT, ZERO_GUID);
  const OptionNumbers Numbers = StoredOptionNumbers(ParseBootOptionName);
  EXPECT_THAT(std::vector(Numbers.begin(), Numbers.end()), ElementsAre(2, 0xA, 0xF0));
}

}  // namespace
