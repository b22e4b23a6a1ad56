// The UEFI HII string protocol, which reads and changes the strings of a package list by id and language.
#pragma once

#include <Uefi/Hii.h>

using EFI_HII_FONT_STYLE = UINT32;

struct EFI_FONT_INFO {
  EFI_HII_FONT_STYLE FontStyle;
  UINT16 FontSize;
  CHAR16 FontName[1];  // runs on to its terminator
};

struct EFI_HII_STRING_PROTOCOL {
  static constexpr EFI_GUID Guid = "0FD96974-23AA-4CDC-B9CB-98D17750322A"_guid;
  using Self = const EFI_HII_STRING_PROTOCOL;

  EFI_STATUS (*NewString)(Self* This, EFI_HII_HANDLE PackageList, EFI_STRING_ID* StringId, const CHAR8* Language,
                          const CHAR16* LanguageName, const CHAR16* String, const EFI_FONT_INFO* FontInfo);
  EFI_STATUS (*GetString)(Self* This, const CHAR8* Language, EFI_HII_HANDLE PackageList, EFI_STRING_ID StringId,
                          CHAR16* String, UINTN* StringSize, EFI_FONT_INFO** FontInfo);
  EFI_STATUS (*SetString)(Self* This, EFI_HII_HANDLE PackageList, EFI_STRING_ID StringId, const CHAR8* Language,
                          const CHAR16* String, const EFI_FONT_INFO* FontInfo);
  EFI_STATUS (*GetLanguages)(Self* This, EFI_HII_HANDLE PackageList, CHAR8* Languages, UINTN* LanguagesSize);
  EFI_STATUS (*GetSecondaryLanguages)(Self* This, EFI_HII_HANDLE PackageList, const CHAR8* PrimaryLanguage,
                                      CHAR8* Languages, UINTN* LanguagesSize);
};
