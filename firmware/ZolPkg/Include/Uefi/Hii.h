// UEFI HII packages: how strings, glyphs and forms are handed to the HII database.
#pragma once

#include <Base.h>

using EFI_HII_HANDLE = void*;
using EFI_STRING_ID = UINT16;
using EFI_IMAGE_ID = UINT16;
using EFI_FORM_ID = UINT16;
using EFI_QUESTION_ID = UINT16;
using EFI_VARSTORE_ID = UINT16;
using EFI_DEFAULT_ID = UINT16;

// Packages and package lists

inline constexpr UINT8 EFI_HII_PACKAGE_TYPE_ALL = 0x00;
inline constexpr UINT8 EFI_HII_PACKAGE_TYPE_GUID = 0x01;
inline constexpr UINT8 EFI_HII_PACKAGE_FORMS = 0x02;
inline constexpr UINT8 EFI_HII_PACKAGE_STRINGS = 0x04;
inline constexpr UINT8 EFI_HII_PACKAGE_SIMPLE_FONTS = 0x07;
inline constexpr UINT8 EFI_HII_PACKAGE_END = 0xDF;

struct [[gnu::packed]] EFI_HII_PACKAGE_HEADER {
  static constexpr UINT32 MAX_LENGTH = 0xFF'FFFF;

  UINT32 LengthAndType;

  static constexpr EFI_HII_PACKAGE_HEADER Of(UINT8 Type, UINTN Length) {
    return {static_cast<UINT32>(UINTN{Type} << 24 | (Length & MAX_LENGTH))};
  }
  // The length counts the header.
  constexpr UINTN Length() const { return LengthAndType & MAX_LENGTH; }
  constexpr UINT8 Type() const { return static_cast<UINT8>(LengthAndType >> 24); }
};
static_assert(sizeof(EFI_HII_PACKAGE_HEADER) == 4);

inline constexpr auto HII_END_PACKAGE = EFI_HII_PACKAGE_HEADER::Of(EFI_HII_PACKAGE_END, sizeof(EFI_HII_PACKAGE_HEADER));

// The packages follow, closed by an end package.
struct [[gnu::packed]] EFI_HII_PACKAGE_LIST_HEADER {
  EFI_GUID PackageListGuid;
  UINT32 PackageLength;  // of the whole list, this header included
};
static_assert(sizeof(EFI_HII_PACKAGE_LIST_HEADER) == 20);

struct [[gnu::packed]] EFI_HII_GUID_PACKAGE_HDR {
  static constexpr UINT8 Kind = EFI_HII_PACKAGE_TYPE_GUID;
  EFI_HII_PACKAGE_HEADER Header;
  EFI_GUID Guid;
};
static_assert(sizeof(EFI_HII_GUID_PACKAGE_HDR) == 20);

// String packages

// The ASCII language tag follows, with its terminator. The blocks give their strings the ids 1, 2, 3 and so on.
struct [[gnu::packed]] EFI_HII_STRING_PACKAGE_HDR {
  static constexpr UINT8 Kind = EFI_HII_PACKAGE_STRINGS;
  EFI_HII_PACKAGE_HEADER Header;
  UINT32 HdrSize;
  UINT32 StringInfoOffset;  // of the first block, from the start of the package
  CHAR16 LanguageWindow[16];
  EFI_STRING_ID LanguageName;
};
static_assert(sizeof(EFI_HII_STRING_PACKAGE_HDR) == 46);

// The first byte of a block, and what follows it.
enum EFI_HII_STRING_BLOCK_TYPE : UINT8 {
  EFI_HII_SIBT_END = 0x00,
  EFI_HII_SIBT_STRING_SCSU = 0x10,        // text
  EFI_HII_SIBT_STRING_SCSU_FONT = 0x11,   // font byte, text
  EFI_HII_SIBT_STRINGS_SCSU = 0x12,       // 16-bit count, texts
  EFI_HII_SIBT_STRINGS_SCSU_FONT = 0x13,  // font byte, 16-bit count, texts
  EFI_HII_SIBT_STRING_UCS2 = 0x14,        // the same four with UCS-2 text
  EFI_HII_SIBT_STRING_UCS2_FONT = 0x15,
  EFI_HII_SIBT_STRINGS_UCS2 = 0x16,
  EFI_HII_SIBT_STRINGS_UCS2_FONT = 0x17,
  EFI_HII_SIBT_DUPLICATE = 0x20,  // the id of an earlier string
  EFI_HII_SIBT_SKIP2 = 0x21,      // 16-bit count of unused ids
  EFI_HII_SIBT_SKIP1 = 0x22,      // 8-bit count of unused ids
  EFI_HII_SIBT_EXT1 = 0x30,       // second type byte, 8-bit length of the block
  EFI_HII_SIBT_EXT2 = 0x31,       // second type byte, 16-bit length of the block
  EFI_HII_SIBT_EXT4 = 0x32,       // second type byte, 32-bit length of the block
};

// Simple font packages

inline constexpr UINTN EFI_GLYPH_WIDTH = 8;
inline constexpr UINTN EFI_GLYPH_HEIGHT = 19;

inline constexpr UINT8 EFI_GLYPH_NON_SPACING = 0x01;
inline constexpr UINT8 EFI_GLYPH_WIDE = 0x02;

// One byte a row, top row first; the most significant bit is the leftmost pixel.
struct [[gnu::packed]] EFI_NARROW_GLYPH {
  CHAR16 UnicodeWeight;
  UINT8 Attributes;
  UINT8 GlyphCol1[EFI_GLYPH_HEIGHT];
};
static_assert(sizeof(EFI_NARROW_GLYPH) == 22);

struct [[gnu::packed]] EFI_WIDE_GLYPH {
  CHAR16 UnicodeWeight;
  UINT8 Attributes;
  UINT8 GlyphCol1[EFI_GLYPH_HEIGHT];
  UINT8 GlyphCol2[EFI_GLYPH_HEIGHT];
  UINT8 Pad[3];
};
static_assert(sizeof(EFI_WIDE_GLYPH) == 44);

// The narrow glyphs follow, then the wide ones.
struct [[gnu::packed]] EFI_HII_SIMPLE_FONT_PACKAGE_HDR {
  static constexpr UINT8 Kind = EFI_HII_PACKAGE_SIMPLE_FONTS;
  EFI_HII_PACKAGE_HEADER Header;
  UINT16 NumberOfNarrowGlyphs;
  UINT16 NumberOfWideGlyphs;
};
static_assert(sizeof(EFI_HII_SIMPLE_FONT_PACKAGE_HDR) == 8);
