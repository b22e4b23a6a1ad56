// Turns a table of texts into an English and a French string package, at compile time.
//
//   constexpr HII_STRING_ROW mTexts[] = {
//       {STR_BLANK, u" "},
//       {STR_CONTINUE, u"Continue", u"Continuer"},
//   };
//   constinit const HII_PACKAGE_BLOB gStrings = StringPackagesOf<mTexts>;
#pragma once

#include <Library/HiiPackageBlob.h>

#include <algorithm>
#include <utility>

// Every package holds the name of its own language under this id, so the rows of a table begin after it.
inline constexpr EFI_STRING_ID HII_LANGUAGE_NAME_ID = 1;

// Rows stand in the order of their ids, which may have gaps.
struct HII_STRING_ROW {
  EFI_STRING_ID Id;
  const CHAR16* English;
  const CHAR16* French = English;
};

namespace StringTable {

struct LANGUAGE {
  const CHAR8* Tag;
  const CHAR16* Name;
  const CHAR16* HII_STRING_ROW::*Column;
};

inline constexpr LANGUAGE LANGUAGES[] = {
    {"en-US", u"English", &HII_STRING_ROW::English},
    {"fr-FR", u"Français", &HII_STRING_ROW::French},
};

constexpr void PutGap(BlobWriter& Writer, UINT16 UnusedIds) {
  if (UnusedIds != 0) {
    Writer.Put(EFI_HII_SIBT_SKIP2);
    Writer.Put(UnusedIds);
  }
}

constexpr void PutBlocks(BlobWriter& Writer, std::span<const HII_STRING_ROW> Rows, const LANGUAGE& Language) {
  Writer.Put(EFI_HII_SIBT_STRING_UCS2);
  Writer.PutText(Language.Name);
  EFI_STRING_ID LastId = HII_LANGUAGE_NAME_ID;
  for (const HII_STRING_ROW& Row : Rows) {
    PutGap(Writer, Row.Id - LastId - 1);
    Writer.Put(EFI_HII_SIBT_STRING_UCS2);
    Writer.PutText(Row.*Language.Column);
    LastId = Row.Id;
  }
  Writer.Put(EFI_HII_SIBT_END);
}

constexpr void PutPackage(BlobWriter& Writer, std::span<const HII_STRING_ROW> Rows, const LANGUAGE& Language) {
  // The header holds lengths, so it is written last, through a writer left behind at its place.
  BlobWriter HeaderWriter = Writer;
  const UINTN Start = Writer.Size();
  EFI_HII_STRING_PACKAGE_HDR Header{.LanguageName = HII_LANGUAGE_NAME_ID};
  Writer.Put(Header);
  Writer.PutText(Language.Tag);
  Header.HdrSize = static_cast<UINT32>(Writer.Size() - Start);
  Header.StringInfoOffset = Header.HdrSize;
  PutBlocks(Writer, Rows, Language);
  Header.Header = EFI_HII_PACKAGE_HEADER::Of(EFI_HII_PACKAGE_STRINGS, Writer.Size() - Start);
  HeaderWriter.Put(Header);
}

constexpr bool IdsAscend(std::span<const HII_STRING_ROW> Rows) {
  EFI_STRING_ID LastId = HII_LANGUAGE_NAME_ID;
  return std::ranges::all_of(Rows, [&](const HII_STRING_ROW& Row) { return std::exchange(LastId, Row.Id) < Row.Id; });
}

template <const auto& Rows>
constexpr void PutPackages(BlobWriter& Writer) {
  static_assert(IdsAscend(Rows), "string ids must ascend, starting above the language name's");
  for (const LANGUAGE& Language : LANGUAGES) {
    PutPackage(Writer, Rows, Language);
  }
}

}  // namespace StringTable

template <const auto& Rows>
inline constexpr HII_PACKAGE_BLOB StringPackagesOf = BlobOf<StringTable::PutPackages<Rows>>;
