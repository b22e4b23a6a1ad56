// The compile-time tables, against encodings written out by hand, and the walks that read them.
#include <Library/ByteReader.h>

#include "Support/SamplePackageList.h"

namespace {

using namespace Ifr;
using testing::ElementsAre;
using testing::ElementsAreArray;

TEST(IfrNotation, EncodesScopesAndExpressions) {
  const std::pair<Code, ByteVector> Cases[] = {
      {Form(0x1001, 4), {0x01, 0x86, 0x01, 0x10, 4, 0, 0x29, 2}},
      {Goto({.Prompt = 1, .Help = 2, .QuestionId = 3, .Flags = 4}, 5),
       {0x0F, 15, 1, 0, 2, 0, 3, 0, 0, 0, 0xFF, 0xFF, 4, 5, 0}},
      {Numeric({1, 2, 3, 4, 5, 0}, 0x11, {1, 0x20A, 3}, Refresh(9)),
       {0x07, 0x94, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 0, 0x11, 1, 0, 10, 2, 3, 0, 0x1D, 3, 9, 0x29, 2}},
      {SuppressIf(EFI_IFR_TRUE_OP, EFI_IFR_LOCKED_OP), {0x0A, 0x82, 0x46, 2, 0x0B, 2, 0x29, 2}},
      {GrayOutIf({Uint8(7), EFI_IFR_NOT_OP}, {}), {0x19, 0x82, 0x42, 0x83, 7, 0x17, 2, 0x29, 2, 0x29, 2}},
      {Expression({EFI_IFR_ONE_OP, Map({Uint8(1), {EFI_IFR_ZERO_OP, EFI_IFR_DUP_OP}})}),
       {0x53, 0x82, 0x22, 0x82, 0x42, 3, 1, 0x52, 0x82, 0x57, 2, 0x29, 2, 0x29, 2, 0x29, 2}},
      {EqIdValList(1, {2, 0x304}), {0x14, 10, 1, 0, 2, 0, 2, 0, 4, 3}},
  };
  for (const auto& [Built, Expected] : Cases) {
    EXPECT_THAT(ToVector(Built), ElementsAreArray(Expected));
  }
}

constexpr Code BannerForms() {
  return FormSet(LIST_GUID, 1, 2,
                 {VarStore(LIST_GUID, 1, 8, "Data"), Form(1, 1, {Banner(3, 2, IFR_BANNER_ALIGN_RIGHT)})});
}

TEST(IfrNotation, CompilesToAPackageThatTheWalksRead) {
  const HiiPackages Packages{FormsPackageOf<BannerForms>.Packages()};
  ASSERT_FALSE(Packages.Malformed());
  std::vector<IfrOp> Ops;
  for (const IfrOp Op : OpCodesOf(*Packages.begin())) {
    Ops.push_back(Op);
  }
  ASSERT_EQ(Ops.size(), 6);
  EXPECT_EQ(Ops[0].Data.size(), 39);
  EXPECT_THAT(ToVector(Ops[1].After<EFI_IFR_VARSTORE>()), ElementsAre('D', 'a', 't', 'a', 0));
  EXPECT_EQ(Ops[1].As<EFI_IFR_FORM>(), nullptr);
  EXPECT_TRUE(Ops[3].As<IFR_EXT_HEADER>()->Is(IFR_EXTENSION_GUID, IFR_EXT_OP_BANNER));
  EXPECT_EQ(ReadAt<IFR_EXT_BANNER>(Ops[3].Data)->Alignment, 2);
}

TEST(IfrWalk, StopsAtABadLength) {
  for (const Code& Bad : {Raw({0x02, 0}), Raw({0x02, 0x81}), Raw({0x02, 7, 0}), Raw({0x02})}) {
    const Code Stream{Raw({EFI_IFR_FORM_OP, 4, 1, 0}), Bad};
    const IfrOps Ops{Stream};
    auto Position = Ops.begin();
    EXPECT_EQ((*Position).As<EFI_IFR_FORM>(), nullptr) << "too short for its layout";
    EXPECT_TRUE(++Position == Ops.end());
    EXPECT_TRUE(Ops.Malformed());
  }
}

TEST(StringTable, GivesAPackageForEachLanguage) {
  static constexpr HII_STRING_ROW ROWS[] = {{4, u"a", u"é"}};
  const auto Ucs2 = [](const CHAR16* String) {
    return Code{}.Extend([&](BlobWriter& Writer) { Writer.PutText(String); });
  };
  const auto Package = [&](UINT8 Length, const CHAR8* Tag, const CHAR16* Name, const CHAR16* String) {
    return Code{Raw({Length, 0, 0, 4, 52, 0, 0, 0, 52, 0, 0, 0}),
                Number(0, 32),
                Raw({1, 0}),
                Ascii(Tag),
                Raw({0x14}),
                Ucs2(Name),
                Raw({0x21, 2, 0, 0x14}),
                Ucs2(String),
                Raw({0})};
  };
  EXPECT_EQ(ToVector(StringPackagesOf<ROWS>.Packages()),
            ToVector(Code{Package(78, "en-US", u"English", u"a"), Package(80, "fr-FR", u"Français", u"é")}));
}

}  // namespace
