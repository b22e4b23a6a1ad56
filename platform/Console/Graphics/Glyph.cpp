// Finds glyphs. The built-in ones are those of Terminus Font, copyright Dimitar Toshkov Zhekov, under the SIL Open Font
// License 1.1; the build takes them from the installed font.
#include "Console/Graphics/Glyph.h"

#include <Library/ByteReader.h>
#include <Library/HiiRanges.h>
#include <Library/ProtocolLib.h>
#include <Protocol/HiiDatabase.h>

#include <bit>

namespace Console {
namespace {

// Sorted by character.
constexpr EFI_NARROW_GLYPH BUILT_IN_GLYPHS[] = {
#include "BuiltInGlyphs.inc"
};

constexpr CHAR16 REPLACEMENT_CHARACTER = 0xFFFD;

GLYPH GlyphOf(const UINT8* Left, const UINT8* Right = nullptr) {
  GLYPH Glyph{Right != nullptr ? GLYPH::MAX_WIDTH : EFI_GLYPH_WIDTH, {}};
#pragma unroll
  for (UINTN Y = 0; Y < EFI_GLYPH_HEIGHT; ++Y) {
    Glyph.Rows[Y] = Left[Y] << 8 | (Right != nullptr ? Right[Y] : 0);
  }
  return Glyph;
}

// Reads past Count glyphs, unless one of them is the character's.
template <typename Layout>
const Layout* Search(ByteReader& Reader, UINTN Count, CHAR16 Character) {
  for (; Count != 0; --Count) {
    const auto* Entry = Reader.View<Layout>();
    if (Entry == nullptr || Entry->UnicodeWeight == Character) {
      return Entry;
    }
  }
  return nullptr;
}

std::optional<GLYPH> FindInPackage(HiiPackage Package, CHAR16 Character) {
  const auto* Font = Package.As<EFI_HII_SIMPLE_FONT_PACKAGE_HDR>();
  if (Font == nullptr) {
    return std::nullopt;
  }
  ByteReader Reader{Package.After<EFI_HII_SIMPLE_FONT_PACKAGE_HDR>()};
  if (const auto* Narrow = Search<EFI_NARROW_GLYPH>(Reader, Font->NumberOfNarrowGlyphs, Character)) {
    return GlyphOf(Narrow->GlyphCol1);
  }
  if (const auto* Wide = Search<EFI_WIDE_GLYPH>(Reader, Font->NumberOfWideGlyphs, Character)) {
    return GlyphOf(Wide->GlyphCol1, Wide->GlyphCol2);
  }
  return std::nullopt;
}

// Rare enough that nothing is kept between calls.
std::optional<GLYPH> FindRegistered(CHAR16 Character) {
  const auto* Database = LocateProtocol<EFI_HII_DATABASE_PROTOCOL>();
  if (Database == nullptr) {
    return std::nullopt;
  }
  PoolBuffer Handles;
  Handles.Fill([&](UINTN* Size, void* Buffer) {
    return Database->ListPackageLists(Database, EFI_HII_PACKAGE_SIMPLE_FONTS, nullptr, Size,
                                      static_cast<EFI_HII_HANDLE*>(Buffer));
  });
  for (EFI_HII_HANDLE Handle : Handles.Elements<EFI_HII_HANDLE>()) {
    PoolBuffer List;
    if (EFI_ERROR(List.Fill([&](UINTN* Size, void* Buffer) {
          return Database->ExportPackageLists(Database, Handle, Size,
                                              static_cast<EFI_HII_PACKAGE_LIST_HEADER*>(Buffer));
        }))) {
      continue;
    }
    for (const HiiPackage Package : PackagesOf(*List.As<EFI_HII_PACKAGE_LIST_HEADER>())) {
      if (const std::optional<GLYPH> Glyph = FindInPackage(Package, Character)) {
        return Glyph;
      }
    }
  }
  return std::nullopt;
}

const EFI_NARROW_GLYPH* FindBuiltIn(CHAR16 Character) {
  // Printable ASCII comes first and without gaps, so it is found at once.
  if (const UINTN Guess = Character - BUILT_IN_GLYPHS[0].UnicodeWeight;
      Guess < std::size(BUILT_IN_GLYPHS) && BUILT_IN_GLYPHS[Guess].UnicodeWeight == Character) {
    return &BUILT_IN_GLYPHS[Guess];
  }
  const auto* Found = std::ranges::partition_point(
      BUILT_IN_GLYPHS, [&](const EFI_NARROW_GLYPH& Entry) { return Entry.UnicodeWeight < Character; });
  return Found != std::end(BUILT_IN_GLYPHS) && Found->UnicodeWeight == Character ? Found : nullptr;
}

}  // namespace

// The emulator pays for every pass of a loop and for every instruction it translates, so a row is painted in
// straight-line code, two pixels at a time from the four pairs that two bits of ink can give, and the rows of a
// narrow glyph four at a time.
void GLYPH::Paint(PIXEL* To, UINTN RowPixels, UINTN Height, PIXEL Foreground, PIXEL Background) const {
  constexpr UINTN RUN = 8;
  const UINT64 Ink = std::bit_cast<UINT32>(Foreground);
  const UINT64 Paper = std::bit_cast<UINT32>(Background);
  // Indexed by the ink of the left pixel, then of the right one; the left pixel is at the lower address.
  const UINT64 Pairs[] = {Paper | Paper << 32, Paper | Ink << 32, Ink | Paper << 32, Ink | Ink << 32};
  const auto PaintRun = [&](PIXEL* Run, UINTN Bits) {
#pragma unroll
    for (UINTN Step = 0; Step < RUN; Step += 2) {
      __builtin_memcpy(Run + Step, &Pairs[Bits >> (14 - Step) & 3], sizeof(UINT64));
    }
  };
  if (Width == RUN) {
#pragma unroll 4
    for (UINTN Y = 0; Y < Height; ++Y) {
      PaintRun(To + Y * RowPixels, Rows[Y]);
    }
    return;
  }
  for (UINTN Y = 0; Y < Height; ++Y, To += RowPixels) {
    UINTN X = 0;
    for (; Width - X >= RUN; X += RUN) {
      PaintRun(To + X, static_cast<UINTN>(Rows[Y]) << X);
    }
    for (; X < Width; ++X) {
      To[X] = IsInk(X, Y) ? Foreground : Background;
    }
  }
}

std::optional<GLYPH> FindGlyph(CHAR16 Character) {
  const EFI_NARROW_GLYPH* BuiltIn = FindBuiltIn(Character);
  return BuiltIn != nullptr ? GlyphOf(BuiltIn->GlyphCol1) : FindRegistered(Character);
}

GLYPH ReplacementGlyph() {
  return GlyphOf(FindBuiltIn(REPLACEMENT_CHARACTER)->GlyphCol1);
}

}  // namespace Console
