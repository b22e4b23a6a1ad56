// BMP images, sound and malformed, and where the logo and the badges land on the screen.

#include <Library/ConsoleLib.h>
#include <Library/GenericBdsLib/Logo.h>
#include <Protocol/UgaDraw.h>

#include "Support/BootTest.h"
#include "Support/ScriptedConsole.h"

namespace {

using PIXEL = EFI_GRAPHICS_OUTPUT_BLT_PIXEL;
using testing::ElementsAre;

enum BMP_FIELD { MAGIC = 0, SIZE = 2, OFFSET = 10, HEADER = 14, WIDTH = 18, HEIGHT = 22, DEPTH = 28, PACKING = 30 };

ByteVector With(ByteVector Image, const std::map<BMP_FIELD, UINT32>& Fields) {
  for (const auto& [Field, Value] : Fields) {
    std::ranges::copy(BytesOf(Value).first(Field == MAGIC || Field == DEPTH ? 2 : 4), &Image.at(Field));
  }
  return Image;
}

// Entry N of the colour map is N, N + 1, N + 2.
ByteVector Bmp(UINT32 Width, UINT32 Height, UINT32 Depth, const ByteVector& Rows, UINT32 Colours) {
  ByteVector Image(54);
  for (UINT32 Index = 0; Index < Colours; ++Index) {
    Image.insert(Image.end(), {UINT8(Index), UINT8(Index + 1), UINT8(Index + 2), 0xEE});
  }
  const UINTN Offset = Image.size();
  Image.insert(Image.end(), Rows.begin(), Rows.end());
  return With(Image, {{MAGIC, 'B' | 'M' << 8},
                      {SIZE, Image.size()},
                      {OFFSET, Offset},
                      {HEADER, 40},
                      {WIDTH, Width},
                      {HEIGHT, Height},
                      {DEPTH, Depth}});
}

constexpr PIXEL Colour(UINT8 Index) {
  return {Index, UINT8(Index + 1), UINT8(Index + 2), 0};
}

// 200 x 100 pixels of one colour.
ByteVector Plate(UINT8 Index = 7) {
  return Bmp(200, 100, 8, ByteVector(20'000, Index), 256);
}

using BmpImages = BootTest;

TEST_F(BmpImages, EveryDepthIsConvertedWithItsTopRowFirst) {
  const std::pair<ByteVector, ByteVector> Cases[] = {
      {Bmp(9, 2, 1, {0xA0, 0xFF, 9, 9, 0x01, 0x7F, 9, 9}, 2), {0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1}},
      {Bmp(3, 2, 4, {0x12, 0x3F, 9, 9, 0xF5, 0x6F, 9, 9}, 16), {15, 5, 6, 1, 2, 3}},
      {Bmp(2, 2, 8, {1, 255, 9, 9, 3, 4, 9, 9}, 256), {3, 4, 1, 255}},
      {Bmp(2, 2, 24, {1, 2, 3, 4, 5, 6, 9, 9, 10, 11, 12, 20, 21, 22, 9, 9}, 0), {10, 20, 1, 4}},
  };
  for (const auto& [Image, Indexes] : Cases) {
    std::vector<PIXEL> Pixels(Indexes.size());
    PIXEL* Buffer = Pixels.data();
    UINTN Size = 4 * Pixels.size() - 1;
    UINTN Height = 0;
    UINTN Width = 0;
    EXPECT_EQ(BmpToBltBuffer(Image, &Buffer, &Size, &Height, &Width), EFI_BUFFER_TOO_SMALL);
    EXPECT_SUCCESS(BmpToBltBuffer(Image, &Buffer, &Size, &Height, &Width));
    EXPECT_THAT((std::array{Size, Height, Width}), ElementsAre(4 * Pixels.size(), 2, Pixels.size() / 2));
    EXPECT_TRUE(std::ranges::equal(Pixels, Indexes, {}, {}, Colour)) << "depth " << int{Image[DEPTH]};
  }
}

// Rows of colour indexes, the top one first, packed as a BMP stores them. At 24 bits index N stands for N, N + 1, N
// + 2.
ByteVector Packed(UINT32 Depth, const std::vector<ByteVector>& Rows) {
  ByteVector Bytes;
  for (auto Row = Rows.rbegin(); Row != Rows.rend(); ++Row) {
    const UINTN Start = Bytes.size();
    for (UINTN Column = 0; Column < Row->size(); ++Column) {
      const UINT8 Index = (*Row)[Column];
      if (Depth == 24) {
        Bytes.insert(Bytes.end(), {Index, UINT8(Index + 1), UINT8(Index + 2)});
        continue;
      }
      const UINTN Bit = Column * Depth % 8;
      if (Bit == 0) {
        Bytes.push_back(0);
      }
      Bytes.back() |= Index << (8 - Depth - Bit);
    }
    Bytes.resize(Start + (Bytes.size() - Start + 3) / 4 * 4, 9);
  }
  return Bytes;
}

TEST_F(BmpImages, WideRowsOfEveryDepthKeepEachPixel) {
  for (const UINT32 Depth : {1, 4, 8, 24}) {
    std::vector<ByteVector> Rows(3, ByteVector(19));
    std::vector<PIXEL> Expected;
    for (UINTN Row = 0; Row < Rows.size(); ++Row) {
      for (UINTN Column = 0; Column < Rows[Row].size(); ++Column) {
        Rows[Row][Column] = UINT8((Row * 7 + Column * 3 + Column / 5) % (Depth == 24 ? 250 : 1 << Depth));
        Expected.push_back(Colour(Rows[Row][Column]));
      }
    }
    PIXEL* Pixels = nullptr;
    UINTN Size = 0;
    UINTN Height = 0;
    UINTN Width = 0;
    ASSERT_SUCCESS(BmpToBltBuffer(Bmp(19, 3, Depth, Packed(Depth, Rows), Depth == 24 ? 0 : 1 << Depth), &Pixels, &Size,
                                  &Height, &Width));
    const PoolPtr<PIXEL[]> Owned{Pixels};
    EXPECT_TRUE(std::ranges::equal(std::span{Pixels, Expected.size()}, Expected)) << "depth " << Depth;
  }
}

TEST_F(BmpImages, MalformedOnesAreRefused) {
  const ByteVector Good = Bmp(4, 1, 8, {1, 2, 3, 255}, 256);
  const std::tuple<const char*, ByteVector, EFI_STATUS> Cases[] = {
      {"short header", ByteVector(53), EFI_INVALID_PARAMETER},
      {"magic", With(Good, {{MAGIC, 'B' | 'A' << 8}}), EFI_UNSUPPORTED},
      {"compressed", With(Good, {{PACKING, 1}}), EFI_UNSUPPORTED},
      {"later header", With(Good, {{HEADER, 108}}), EFI_UNSUPPORTED},
      {"size", With(Good, {{SIZE, 54}}), EFI_INVALID_PARAMETER},
      {"offset", With(Good, {{OFFSET, 55}}), EFI_INVALID_PARAMETER},
      {"missing row", With(Good, {{HEIGHT, 2}}), EFI_INVALID_PARAMETER},
      {"spare row", With(Good, {{HEIGHT, 0}}), EFI_INVALID_PARAMETER},
      {"top down", With(Good, {{HEIGHT, MAX_UINT32}}), EFI_INVALID_PARAMETER},
      {"no colour map", Bmp(4, 1, 8, {1, 2, 3, 255}, 0), EFI_INVALID_PARAMETER},
      {"short colour map", Bmp(4, 1, 8, {1, 2, 3, 255}, 16), EFI_INVALID_PARAMETER},
      {"row wraps 32 bits", With(Good, {{WIDTH, 0x2000'0004}}), EFI_INVALID_PARAMETER},
      {"rows wrap 64 bits", Bmp(1U << 31, 1U << 31, 32, {}, 0), EFI_INVALID_PARAMETER},
      {"16 bits", Bmp(2, 1, 16, {1, 2, 3, 4}, 0), EFI_UNSUPPORTED},
      {"32 bits", Bmp(1, 1, 32, {1, 2, 3, 4}, 0), EFI_UNSUPPORTED},
      {"no bits", Bmp(MAX_UINT32, MAX_UINT32, 0, {}, 0), EFI_UNSUPPORTED},
  };
  for (const auto& [What, Image, Status] : Cases) {
    PIXEL* Buffer = nullptr;
    UINTN Unused = 0;
    EXPECT_EQ(BmpToBltBuffer(Image, &Buffer, &Unused, &Unused, &Unused), Status) << What;
    EXPECT_EQ(Buffer, nullptr) << What;
  }
}

class Logo : public BootTest, BADGING_IMAGE_PROTOCOL, BOOT_LOGO_AREA_PROTOCOL {
 protected:
  struct BADGE {
    ByteVector Image;
    UINT32 Placement;
    UINTN X = 10;
    UINTN Y = 20;
    UINT32 Format = BADGE_FORMAT_BMP;
  };

  Logo() {
    ReportLogoArea = [](BOOT_LOGO_AREA_PROTOCOL* This, const PIXEL* Pixels, UINTN X, UINTN Y, UINTN W, UINTN H) {
      static_cast<Logo*>(This)->Area = {X, Y, W, H};
      static_cast<Logo*>(This)->AreaPixels.assign(Pixels, Pixels + W * H);
      return EFI_SUCCESS;
    };
    FetchBadgingImage = [](BADGING_IMAGE_PROTOCOL* This, UINT32* Instance, UINT32* Format, UINT8** Image, UINTN* Size,
                           BADGE_PLACEMENT* Placement, UINTN* X, UINTN* Y) {
      const std::vector<BADGE>& Badges = static_cast<Logo*>(This)->Badges;
      if (*Instance == Badges.size()) {
        return EFI_NOT_FOUND;
      }
      const BADGE& Badge = Badges[(*Instance)++];
      std::tie(*Format, *Size, *X, *Y) = std::tuple{Badge.Format, Badge.Image.size(), Badge.X, Badge.Y};
      *Placement = BADGE_PLACEMENT{Badge.Placement};
      *Image = static_cast<UINT8*>(PoolAllocateCopy(*Size, Badge.Image.data()));
      return EFI_SUCCESS;
    };
    InstallOnNewHandle<BOOT_LOGO_AREA_PROTOCOL>(this);
  }

  // The area that is reported; empty when none is.
  std::vector<UINTN> Show(std::vector<BADGE> Offered) {
    Badges = std::move(Offered);
    RemoveProtocol<BADGING_IMAGE_PROTOCOL>();
    InstallOnNewHandle<BADGING_IMAGE_PROTOCOL>(this);
    const UINTN Blocks = LivePoolBlocks();
    ShowBootLogo(LOGO_IMAGE_FILE_GUID);
    EXPECT_EQ(LivePoolBlocks(), Blocks);
    return std::exchange(Area, {});
  }

  static void AddLogoFile() { AddVolumeFile(LOGO_IMAGE_FILE_GUID, EFI_FV_FILETYPE_FREEFORM, EFI_SECTION_RAW, Plate()); }

  ScriptedConsole Console{{.GraphicsModes = {{800, 600}}}};
  std::vector<BADGE> Badges;
  std::vector<UINTN> Area;
  std::vector<PIXEL> AreaPixels;
};

TEST_F(Logo, TheFileIsCentredOrRaisedWithTheCursorHidden) {
  EXPECT_EQ(ShowBootLogo(LOGO_IMAGE_FILE_GUID), EFI_UNSUPPORTED);
  RestoreTextCursor();
  EXPECT_TRUE(gST->ConOut->Mode->CursorVisible);

  AddLogoFile();
  EXPECT_SUCCESS(ShowBootLogo(LOGO_IMAGE_FILE_GUID));
  EXPECT_FALSE(gST->ConOut->Mode->CursorVisible);
  EXPECT_THAT(Area, ElementsAre(300, 250, 200, 100));
  EXPECT_EQ(Console.Display->At(499, 349), Colour(7));
  EXPECT_EQ(Console.Display->At(500, 349), PIXEL{});

  PcdQuietLogoLayout = true;
  EXPECT_SUCCESS(ShowBootLogo(LOGO_IMAGE_FILE_GUID));
  EXPECT_THAT(Area, ElementsAre(300, 179, 200, 100));
}

TEST_F(Logo, EachPlacementHasItsPosition) {
  const std::pair<UINTN, UINTN> Positions[] = {{10, 20},  {300, 20}, {590, 20},  {590, 250}, {590, 480}, {300, 480},
                                               {10, 480}, {10, 250}, {300, 250}, {300, 179}, {10, 20}};
  for (UINT32 Placement = 0; const auto& [X, Y] : Positions) {
    EXPECT_THAT(Show({{Plate(), Placement++}}), ElementsAre(X, Y, 200, 100));
  }
}

TEST_F(Logo, OnlyTheBadgesThatWereDrawnAreReported) {
  std::vector<BADGE> Offered = {{Plate(), 0, 0, 0, 1}, {ByteVector(60), 0}, {Plate(), 2, 601}, {Plate(), 0, 601}};
  EXPECT_THAT(Show(Offered), ElementsAre());

  Offered.push_back({Plate(1), 8});
  Offered.push_back({Plate(2), 0});
  EXPECT_THAT(Show(Offered), ElementsAre(10, 20, 490, 330));
  EXPECT_THAT((std::array{AreaPixels.front(), AreaPixels[489], AreaPixels.back()}),
              ElementsAre(Colour(2), PIXEL{}, Colour(1)));
}

TEST_F(Logo, UgaDrawStandsInForAMissingGraphicsOutput) {
  static EFI_GRAPHICS_OUTPUT_PROTOCOL* Display = &*Console.Display;
  EFI_UGA_DRAW_PROTOCOL Uga{};
  Uga.GetMode = [](auto*, UINT32* Width, UINT32* Height, auto...) {
    *Width = *Height = 400;
    return EFI_SUCCESS;
  };
  Uga.Blt = [](auto*, auto... Rest) { return Display->Blt(Display, Rest...); };
  RemoveProtocol<EFI_GRAPHICS_OUTPUT_PROTOCOL>();
  InstallProtocols(Console.Handle, &Uga);
  AddLogoFile();
  RestoreTextCursor();

  PcdUgaDrawFallback = false;
  EXPECT_EQ(ShowBootLogo(LOGO_IMAGE_FILE_GUID), EFI_UNSUPPORTED);
  EXPECT_TRUE(gST->ConOut->Mode->CursorVisible);

  PcdUgaDrawFallback = true;
  EXPECT_SUCCESS(ShowBootLogo(LOGO_IMAGE_FILE_GUID));
  EXPECT_THAT(Area, ElementsAre(100, 150, 200, 100));
  EXPECT_EQ(Console.Display->At(100, 150), Colour(7));
}

}  // namespace
