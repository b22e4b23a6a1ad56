// The PCD services, on the built-in database and on one with every kind of token.
#include <Library/MathLib.h>
#include <Library/PeiHobLib.h>
#include <Library/PeiPcdLib.h>
#include <Library/PeiServicesLib.h>
#include <Ppi/ReadOnlyVariable2.h>

#include <cstring>

#include "Pei/Database.h"
#include "Pei/Pcd.h"
#include "Support/Assertions.h"
#include "Support/HostPei.h"

namespace Dorvash {
namespace {

using testing::ElementsAre;

const PCD_SERVICE_PPI& StartDorvash() {
  EXPECT_SUCCESS(PcdModuleEntry(nullptr, StartPeiServices()));
  return *LocatePcdPpi();
}

// Whether a GUID came with it, the token, the first byte of the new value, and its size.
std::vector<std::array<UINTN, 4>> mCalls;

void RecordCall(const EFI_GUID* Guid, UINTN Token, void* Data, UINTN Size) {
  mCalls.push_back({Guid != nullptr, Token, *static_cast<UINT8*>(Data), Size});
}

TEST(BuiltInDatabase, HandsItsOneTokenOnInAHob) {
  const PCD_SERVICE_PPI& Pcd = StartDorvash();
  EXPECT_SUCCESS(Pcd.SetU64(1, 0x1122));
  EXPECT_EQ(Pcd.SetU32(1, 7), EFI_INVALID_PARAMETER);
  Pcd.SelectSku(0x105);

  std::array<UINT64, 6> Expected{0, 0x0800'0028, 0, 0, 0x0500'0000, 0x1122};
  EXPECT_TRUE(std::ranges::equal(GuidHobData(*HobFirstGuid(PCD_TOKEN_DATABASE_GUID)), BytesOf(Expected)));
  EXPECT_EQ(GuidHobData(*HobFirstGuid(PCD_CALLBACK_TABLE_GUID)).size(), 64U);

  EXPECT_EQ(Pcd.GetU64(0), 0U);
  EXPECT_EQ(Pcd.GetPointerByGuid(&ZERO_GUID, 0), nullptr);
  EXPECT_ASSERTS(Pcd.GetU64(2), "TokenNumber + 1 < 1 + 1");
  EXPECT_ASSERTS(Pcd.GetU8(1), "(GetSize == PeiPcdGetSize(TokenNumber + 1)) || (GetSize == 0)");
}

TEST(BuiltInDatabase, CallbacksTakeASlotEach) {
  const PCD_SERVICE_PPI& Pcd = StartDorvash();
  EXPECT_EQ(Pcd.UnregisterSetCallback(nullptr, 1, RecordCall), EFI_INVALID_PARAMETER);
  for (int Slot = 0; Slot < 8; ++Slot) {
    EXPECT_SUCCESS(Pcd.RegisterSetCallback(nullptr, 1, RecordCall));
  }
  EXPECT_EQ(Pcd.RegisterSetCallback(nullptr, 1, RecordCall), EFI_OUT_OF_RESOURCES);
  for (int Slot = 0; Slot < 7; ++Slot) {
    EXPECT_SUCCESS(Pcd.UnregisterSetCallback(nullptr, 1, RecordCall));
  }
  Pcd.SetU32(1, 6);
  Pcd.SetU64(1, 7);
  EXPECT_THAT(mCalls, ElementsAre(ElementsAre(false, 1, 7, 8)));
}

TEST(BuiltInDatabase, EnumeratesOneTokenAndNoSpaceUnlessSwitchedOff) {
  const PCD_SERVICE_PPI& Pcd = StartDorvash();
  UINTN Token = 0;
  for (const UINTN Expected : {1, 0}) {
    EXPECT_SUCCESS(Pcd.NextToken(nullptr, &Token));
    EXPECT_EQ(Token, Expected);
  }
  EXPECT_EQ(Pcd.NextToken(nullptr, &(Token = 2)), EFI_NOT_FOUND);

  const EFI_GUID* Space = nullptr;
  EXPECT_SUCCESS(Pcd.NextTokenSpace(&Space));
  EXPECT_EQ(Space, nullptr);
  EXPECT_EQ(Pcd.NextTokenSpace(&(Space = &ZERO_GUID)), EFI_NOT_FOUND);

  PcdFullDatabaseEnable = 0;
  EXPECT_EQ(Pcd.SetU64(1, 1), EFI_UNSUPPORTED);
  EXPECT_EQ(Pcd.NextToken(nullptr, &Token), EFI_UNSUPPORTED);
}

enum : UINTN {
  STRING = 1,
  VPD,
  SKU_NUMBER,
  SKU_BUFFER,
  BUFFER,
  HII_NUMBER,
  HII_STRING,
  BY_GUID,
  TOKEN_COUNT = BY_GUID
};

constexpr EFI_GUID VENDOR = "11111111-0000-0000-0000-000000000000"_guid;
constexpr EFI_GUID SPACE = "22222222-0000-0000-0000-000000000000"_guid;
constexpr UINT32 TOKEN_IN_SPACE = 0x70;

#define AT(Field)               \
  UINT32 {                      \
    offsetof(EVERY_KIND, Field) \
  }

struct EVERY_KIND {
  EX_TOKEN_MAP_ENTRY ExTokenMap{TOKEN_IN_SPACE, BY_GUID, 1};
  UINT32 LocalTokens[TOKEN_COUNT] = {
      AT(String) | TokenKindString,
      AT(Vpd) | TokenKindVpd,
      AT(SkuNumber) | TokenKindSkuEnabled | 2 << DATUM_SIZE_SHIFT,
      AT(SkuBuffer) | TokenKindSkuEnabled,
      AT(Buffer),
      AT(HiiNumber) | TokenKindHii | 2 << DATUM_SIZE_SHIFT,
      AT(HiiString) | TokenKindHii | TokenKindString,
      AT(ByGuid) | 1 << DATUM_SIZE_SHIFT,
  };
  EFI_GUID Guids[2] = {VENDOR, SPACE};
  CHAR8 StringPool[16] = "V\0\0\0one\0\0\0def";
  UINT16 PointerSizes[10] = {/* string */ 6, 4, /* VPD */ 3, /* SKUs */ 4, 2, 3, /* buffer */ 4, 1,
                             /* HII */ 4,    4};
  STRING_TOKEN_HEAD String{4};
  VPD_TOKEN_HEAD Vpd{0x20};
  SKU_TOKEN_HEAD SkuNumber{AT(SkuNumbers), AT(SkuIds)};
  SKU_TOKEN_HEAD SkuBuffer{AT(SkuBuffers), AT(SkuIds)};
  HII_TOKEN_HEAD HiiNumber{0, AT(NumberDefault), 0, 1};
  HII_TOKEN_HEAD HiiString{0, AT(StringDefault), 0, 3};
  STRING_TOKEN_HEAD StringDefault{10};
  UINT16 NumberDefault = 77;
  UINT16 SkuNumbers[2] = {50, 90};
  CHAR8 SkuBuffers[2][4] = {"a", "bc"};
  CHAR8 Buffer[4] = "";
  UINT8 SkuIds[3] = {2, 5, 9};
  UINT8 ByGuid = 3;
  UINT8 ActiveSkuId = 0;
};

std::string mVariable;

EFI_STATUS GetVariable(const EFI_PEI_READ_ONLY_VARIABLE2_PPI*, const CHAR16* Name, const EFI_GUID* Guid, UINT32*,
                       UINTN* Size, void* Data) {
  if (mVariable.empty() || std::u16string{Name} != u"V" || *Guid != VENDOR) {
    return EFI_NOT_FOUND;
  }
  if (std::exchange(*Size, mVariable.size()) < mVariable.size()) {
    return EFI_BUFFER_TOO_SMALL;
  }
  mVariable.copy(static_cast<char*>(Data), *Size);
  return EFI_SUCCESS;
}

struct EveryKind : testing::Test {
  static const PCD_SERVICE_PPI& Start() {
    static constexpr EVERY_KIND IMAGE;
    PcdDatabaseLayout = {
        &IMAGE,    sizeof(IMAGE),  sizeof(IMAGE),    TOKEN_COUNT,    1, 2, AT(ExTokenMap), AT(LocalTokens),
        AT(Guids), AT(StringPool), AT(PointerSizes), AT(ActiveSkuId)};
    return StartDorvash();
  }

  std::string Text(UINTN Token) const {
    const std::string Value = static_cast<const CHAR8*>(Pcd.GetPointer(Token));
    EXPECT_EQ(Pcd.GetValueSize(Token), Value.size() + 1);
    return Value;
  }

  EFI_STATUS SetText(UINTN Token, const std::string& Value) {
    Size = Value.size() + 1;
    return Pcd.SetPointer(Token, &Size, Value.c_str());
  }

  const PCD_SERVICE_PPI& Pcd = Start();
  UINTN Size = 0;
};

TEST_F(EveryKind, BuffersAndStringsResizeUpToTheirMaximum) {
  EXPECT_EQ(Text(STRING), "one");
  EXPECT_SUCCESS(SetText(STRING, "three"));
  EXPECT_SUCCESS(SetText(BUFFER, "xy"));
  EXPECT_EQ(SetText(BUFFER, "wxyz"), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Size, 4U);
  EXPECT_EQ(SetText(SKU_NUMBER, "wxyz"), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Text(STRING) + Text(BUFFER), "threexy");
}

TEST_F(EveryKind, EachSkuHasItsValueAndAnUnlistedOneTheFirst) {
  Pcd.SelectSku(9);
  EXPECT_EQ(Pcd.GetU16(SKU_NUMBER), 90);
  EXPECT_EQ(Text(SKU_BUFFER), "bc");
  EXPECT_SUCCESS(Pcd.SetU16(SKU_NUMBER, 91));
  EXPECT_SUCCESS(SetText(SKU_BUFFER, "def"));
  for (const UINTN Sku : {5, 7}) {
    Pcd.SelectSku(Sku);
    EXPECT_EQ(Pcd.GetU16(SKU_NUMBER), 50);
    EXPECT_EQ(Text(SKU_BUFFER), "a");
  }
  Pcd.SelectSku(9);
  EXPECT_EQ(Pcd.GetU16(SKU_NUMBER), 91);
  EXPECT_EQ(Text(SKU_BUFFER), "def");
}

TEST_F(EveryKind, VitalProductDataIsReadOnly) {
  PcdVpdBase = 32_MiB;
  std::memcpy(PointerTo(32_MiB + 0x20), "vp", 3);
  EXPECT_EQ(SetText(VPD, "no"), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Text(VPD), "vp");
  EXPECT_ASSERTS(Pcd.RegisterSetCallback(nullptr, VPD, RecordCall), "(LocalTokenNumber & (0x4U << 28)) == 0");
}

TEST_F(EveryKind, AVariableThatIsAbsentShortOrHugeGivesTheDefault) {
  static constexpr EFI_PEI_READ_ONLY_VARIABLE2_PPI VARIABLES{GetVariable};
  static constexpr EFI_PEI_PPI_DESCRIPTOR DESCRIPTOR{LAST_PPI, &VARIABLES.Guid, &VARIABLES};
  ServiceInstallPpi(&DESCRIPTOR);

  const std::tuple<std::string, UINT16, std::string> Cases[] = {
      {{"-\x34\x12var", 7}, 0x1234, "var"},
      {"-\x34\x12var", 0x1234, "def"},
      {"-\x34", 77, "def"},
      {"", 77, "def"},
      {std::string(40_KiB, '-'), 77, "def"},
      {std::string(64_KiB, '-'), 77, "def"},
  };
  for (const auto& [Variable, Number, String] : Cases) {
    mVariable = Variable;
    EXPECT_EQ(Pcd.GetU16(HII_NUMBER), Number);
    EXPECT_EQ(Text(HII_STRING), String);
  }
  EXPECT_EQ(Pcd.SetU16(HII_NUMBER, 1), EFI_INVALID_PARAMETER);
}

TEST_F(EveryKind, ATokenSpaceIsReachedThroughPisPpi) {
  const auto& Pi = *FindPpi<EFI_PEI_PCD_PPI>();
  EXPECT_SUCCESS(Pi.CallbackOnSet(&SPACE, TOKEN_IN_SPACE, RecordCall));
  EXPECT_EQ(Pi.Get8(&SPACE, TOKEN_IN_SPACE), 3);
  EXPECT_SUCCESS(Pi.Set8(&SPACE, TOKEN_IN_SPACE, 4));
  EXPECT_EQ(Pi.Get8(&SPACE, TOKEN_IN_SPACE), 4);
  EXPECT_THAT(mCalls, ElementsAre(ElementsAre(true, TOKEN_IN_SPACE, 4, 1)));
  EXPECT_EQ(Pi.Set8(&VENDOR, TOKEN_IN_SPACE, 4), EFI_NOT_FOUND);
  EXPECT_EQ(Pi.GetSize(&SPACE, 1), 0U);

  std::vector<std::pair<EFI_GUID, UINTN>> All;
  for (const EFI_GUID* Space = nullptr; Pi.GetNextTokenSpace(&Space) == EFI_SUCCESS && Space != nullptr;) {
    for (UINTN Token = 0; Pi.GetNextToken(Space, &Token) == EFI_SUCCESS && Token != 0;) {
      All.emplace_back(*Space, Token);
    }
  }
  EXPECT_THAT(All, ElementsAre(testing::Pair(SPACE, TOKEN_IN_SPACE)));
}

}  // namespace
}  // namespace Dorvash
