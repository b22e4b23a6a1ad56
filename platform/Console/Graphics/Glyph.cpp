// Finds glyphs. The built-in ones are those of Terminus Font, copyright Dimitar Toshkov Zhekov, under the SIL Open Font
// License 1.1; the build takes them from the installed font.
#include "Console/Graphics/Glyph.h"

#include <Library/ByteReader.h>
#include <Library/HiiRanges.h>
#include <Library/ProtocolLib.h>
#include <Protocol/HiiDatabase.h>

namespace Console {
namespace {

// Sorted by character.
constexpr EFI_NARROW_GLYPH BUILT_IN_GLYPHS[] = {
#include "BuiltInGlyphs.inc"
};

constexpr CHAR16 REPLACEMENT_CHARACTER = 0xFFFD;

GLYPH GlyphOf(const UINT8* Left, const UINT8* Right = nullptr) {
  GLYPH Glyph{Right != nullptr ? GLYPH::MAX_WIDTH : EFI_GLYPH_WIDTH, {}};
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
  const auto* Found = std::ranges::partition_point(
      BUILT_IN_GLYPHS, [&](const EFI_NARROW_GLYPH& Entry) { return Entry.UnicodeWeight < Character; });
  return Found != std::end(BUILT_IN_GLYPHS) && Found->UnicodeWeight == Character ? Found : nullptr;
}

}  // namespace

// The emulator pays for every pass of a loop, so a row is painted eight pixels at a time in straight-line code.
void GLYPH::Paint(PIXEL* To, UINTN RowPixels, UINTN Height, PIXEL Foreground, PIXEL Background) const {
  constexpr UINTN RUN = 8;
  for (UINTN Y = 0; Y < Height; ++Y, To += RowPixels) {
    UINTN X = 0;
    for (; Width - X >= RUN; X += RUN) {
#pragma unroll
      for (UINTN Bit = 0; Bit < RUN; ++Bit) {
        To[X + Bit] = IsInk(X + Bit, Y) ? Foreground : Background;
      }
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
