// The UEFI HII font protocol, which draws text into a bitmap or onto the screen.
#pragma once

#include <Protocol/HiiImage.h>
#include <Protocol/HiiString.h>

using EFI_FONT_HANDLE = void*;

using EFI_HII_OUT_FLAGS = UINT32;
inline constexpr EFI_HII_OUT_FLAGS EFI_HII_OUT_FLAG_CLIP = 0x01;
inline constexpr EFI_HII_OUT_FLAGS EFI_HII_OUT_FLAG_WRAP = 0x02;
inline constexpr EFI_HII_OUT_FLAGS EFI_HII_OUT_FLAG_CLIP_CLEAN_Y = 0x04;
inline constexpr EFI_HII_OUT_FLAGS EFI_HII_OUT_FLAG_CLIP_CLEAN_X = 0x08;
inline constexpr EFI_HII_OUT_FLAGS EFI_HII_OUT_FLAG_TRANSPARENT = 0x10;
inline constexpr EFI_HII_OUT_FLAGS EFI_HII_IGNORE_IF_NO_GLYPH = 0x20;
inline constexpr EFI_HII_OUT_FLAGS EFI_HII_IGNORE_LINE_BREAK = 0x40;
inline constexpr EFI_HII_OUT_FLAGS EFI_HII_DIRECT_TO_SCREEN = 0x80;

struct EFI_HII_ROW_INFO {
  UINTN StartIndex;
  UINTN EndIndex;  // of the row's last character
  UINTN LineHeight;
  UINTN LineWidth;
  UINTN BaselineOffset;
};

struct EFI_FONT_DISPLAY_INFO {
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL ForegroundColor;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL BackgroundColor;
  UINT32 FontInfoMask;
  EFI_FONT_INFO FontInfo;
};
static_assert(sizeof(EFI_FONT_DISPLAY_INFO) == 20);

struct EFI_HII_FONT_PROTOCOL {
  static constexpr EFI_GUID Guid = "E9CA4775-8657-47FC-97E7-7ED65A084324"_guid;
  using Self = const EFI_HII_FONT_PROTOCOL;

  EFI_STATUS (*StringToImage)(Self* This, EFI_HII_OUT_FLAGS Flags, const CHAR16* String,
                              const EFI_FONT_DISPLAY_INFO* StringInfo, EFI_IMAGE_OUTPUT** Blt, UINTN BltX, UINTN BltY,
                              EFI_HII_ROW_INFO** RowInfoArray, UINTN* RowInfoArraySize, UINTN* ColumnInfoArray);
  EFI_STATUS (*StringIdToImage)(Self* This, EFI_HII_OUT_FLAGS Flags, EFI_HII_HANDLE PackageList, EFI_STRING_ID StringId,
                                const CHAR8* Language, const EFI_FONT_DISPLAY_INFO* StringInfo, EFI_IMAGE_OUTPUT** Blt,
                                UINTN BltX, UINTN BltY, EFI_HII_ROW_INFO** RowInfoArray, UINTN* RowInfoArraySize,
                                UINTN* ColumnInfoArray);
  EFI_STATUS (*GetGlyph)(Self* This, CHAR16 Char, const EFI_FONT_DISPLAY_INFO* StringInfo, EFI_IMAGE_OUTPUT** Blt,
                         UINTN* Baseline);
  EFI_STATUS (*GetFontInfo)(Self* This, EFI_FONT_HANDLE* FontHandle, const EFI_FONT_DISPLAY_INFO* StringInfoIn,
                            EFI_FONT_DISPLAY_INFO** StringInfoOut, const CHAR16* String);
};
