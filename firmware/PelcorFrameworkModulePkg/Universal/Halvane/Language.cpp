// The font package and the defaults of the language variables.

#include "Halvane/Language.h"

#include <Library/DebugLib.h>
#include <Library/GenericBdsLib/Variables.h>
#include <Library/HiiLib.h>
#include <Library/UefiLib.h>

namespace Halvane {
namespace {

constexpr EFI_GUID BDS_FONT_PACKAGE_GUID = "78941450-90AB-4FB1-B75F-589214E24A0C"_guid;
constexpr UINTN FONT_PACKAGE_SIZE = 3484;

// The first seven letters of the Hebrew alphabet.
constexpr EFI_NARROW_GLYPH GLYPHS[] = {
    {0x05D0, 0, {0, 0, 0, 0x4E, 0x6E, 0x62, 0x32, 0x32, 0x3C, 0x68, 0x4C, 0x4C, 0x46, 0x76, 0x72}},
    {0x05D1, 0, {0, 0, 0, 0x78, 0x7C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x7E, 0x7E}},
    {0x05D2, 0, {0, 0, 0, 0x78, 0x7C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x1C, 0x3E, 0x66, 0x66}},
    {0x05D3, 0, {0, 0, 0, 0x7E, 0x7E, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C}},
    {0x05D4, 0, {0, 0, 0, 0x7C, 0x7E, 0x06, 0x06, 0x06, 0x06, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66}},
    {0x05D5, 0, {0, 0, 0, 0x3C, 0x3C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C}},
    {0x05D6, 0, {0, 0, 0, 0x38, 0x38, 0x1E, 0x1E, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18}},
    {},
};

constexpr void PutFontPackage(BlobWriter& Writer) {
  const EFI_HII_SIMPLE_FONT_PACKAGE_HDR Header{
      .Header = EFI_HII_PACKAGE_HEADER::Of(EFI_HII_PACKAGE_SIMPLE_FONTS, FONT_PACKAGE_SIZE),
      .NumberOfNarrowGlyphs = std::size(GLYPHS),
  };
  Writer.Put(Header);
  Writer.Put(GLYPHS);
  Writer.Put(std::array<UINT8, FONT_PACKAGE_SIZE - sizeof(Header) - sizeof(GLYPHS)>{});
}

void RegisterBdsFont() {
  EFI_HII_HANDLE HiiHandle = HiiPackagesAdd(&BDS_FONT_PACKAGE_GUID, gImageHandle, {BlobOf<PutFontPackage>});
  ASSERT(HiiHandle != nullptr);
}

// A code of the list, and at most one byte behind it.
bool IsUsableIso639Lang(Bytes Value) {
  if (Value.size() != ISO_639_CODE_LENGTH && Value.size() != ISO_639_CODE_LENGTH + 1) {
    return false;
  }
  for (const CHAR8* Code = PcdDefaultIso639LangCodes; *Code != '\0'; Code += ISO_639_CODE_LENGTH) {
    if (DiffMem(Code, Value.data(), ISO_639_CODE_LENGTH) == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

void InitLanguageVariables(bool LangCodesSettingRequired) {
  RegisterBdsFont();
  if (LangCodesSettingRequired) {
    if (!PcdSkipIso639Variables) {
      GlobalVariableWrite(LANG_CODES_VARIABLE, VARIABLE_BS_RT, BytesOf(PcdDefaultIso639LangCodes));
    }
    GlobalVariableWrite(PLATFORM_LANG_CODES_VARIABLE, VARIABLE_BS_RT, BytesOf(PcdDefaultPlatformLangCodes));
  }
  if (!PcdSkipIso639Variables && !IsUsableIso639Lang(BdsLibReadVariable(LANG_VARIABLE).View())) {
    GlobalVariableWrite(LANG_VARIABLE, VARIABLE_NV_BS_RT, BytesOf(PcdDefaultIso639Lang));
  }
  if (!BdsLibReadVariable(PLATFORM_LANG_VARIABLE)) {
    GlobalVariableWrite(PLATFORM_LANG_VARIABLE, VARIABLE_NV_BS_RT, BytesOf(PcdDefaultPlatformLang));
  }
}

void TakeNextLanguageCode(const CHAR8** LangCode, CHAR8* Lang) {
  ASSERT(LangCode != nullptr);
  ASSERT(*LangCode != nullptr);
  ASSERT(Lang != nullptr);
  const CHAR8* Cursor = *LangCode;
  while (*Cursor != '\0' && *Cursor != ';') {
    *Lang++ = *Cursor++;
  }
  *Lang = '\0';
  *LangCode = *Cursor == ';' ? Cursor + 1 : Cursor;
}

}  // namespace Halvane
