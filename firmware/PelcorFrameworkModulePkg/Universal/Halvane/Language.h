// The languages that Halvane speaks, and the variables that choose among them.
#pragma once

#include <Base.h>

namespace Halvane {

// RFC 4646 tags, with ';' between those of a list.
inline constexpr CHAR8 PcdDefaultPlatformLangCodes[] = "en;fr;en-US;fr-FR";
inline constexpr CHAR8 PcdDefaultPlatformLang[] = "en-US";

// The older variables "LangCodes" and "Lang" hold three-letter ISO 639-2 codes, which a list runs together.
inline FIXED bool PcdSkipIso639Variables = false;
inline constexpr CHAR8 PcdDefaultIso639LangCodes[] = "engfraengfra";
inline constexpr CHAR8 PcdDefaultIso639Lang[] = "eng";

// Registers the font, publishes the lists of languages when asked to, and supplies a language where none is chosen.
void InitLanguageVariables(bool LangCodesSettingRequired);

// Copies the tag at the cursor into Lang, which has room for it, and moves the cursor to the next tag or the list's
// end.
void TakeNextLanguageCode(const CHAR8** LangCode, CHAR8* Lang);

}  // namespace Halvane
