// Writes a string in every language, and reads it in the best one.
#include <Library/DebugLib.h>
#include <Library/HiiLib.h>
#include <Library/UefiLib.h>

namespace {

// Ends the first language of a list with a terminator, and returns the rest.
CHAR8* SplitFirstLanguage(CHAR8* Languages) {
  for (; *Languages != '\0'; ++Languages) {
    if (*Languages == ';') {
      *Languages = '\0';
      return Languages + 1;
    }
  }
  return Languages;
}

PoolAsciiString BestLanguage(EFI_HII_HANDLE HiiHandle, const CHAR8* Wanted) {
  const PoolAsciiString Supported = HiiSupportedLanguagesGet(HiiHandle);
  if (!Supported) {
    return nullptr;
  }
  PoolBuffer Platform;
  GlobalVariableReadAlloc(PLATFORM_LANG_VARIABLE, &Platform);
  return LanguageBestMatch(Supported.get(), false,
                           {Wanted != nullptr ? Wanted : "", Platform ? Platform.Text() : "", Supported.get()});
}

}  // namespace

EFI_STRING_ID HiiStringSet(EFI_HII_HANDLE HiiHandle, EFI_STRING_ID StringId, const CHAR16* String,
                           const CHAR8* SupportedLanguages) {
  ASSERT(HiiHandle != nullptr);
  ASSERT(String != nullptr);
  const PoolAsciiString Languages =
      SupportedLanguages != nullptr ? AsciiStrDuplicate(SupportedLanguages) : HiiSupportedLanguagesGet(HiiHandle);
  if (!Languages || Languages[0] == '\0') {
    return 0;
  }
  for (CHAR8* Rest = Languages.get(); *Rest != '\0';) {
    const CHAR8* Language = std::exchange(Rest, SplitFirstLanguage(Rest));
    const EFI_STATUS Status = StringId == 0 ? gHiiStringProtocol->NewString(gHiiStringProtocol, HiiHandle, &StringId,
                                                                            Language, nullptr, String, nullptr)
                                            : gHiiStringProtocol->SetString(gHiiStringProtocol, HiiHandle, StringId,
                                                                            Language, String, nullptr);
    if (EFI_ERROR(Status)) {
      return 0;
    }
  }
  return StringId;
}

PoolString HiiStringGet(EFI_HII_HANDLE HiiHandle, EFI_STRING_ID StringId, const CHAR8* Language) {
  ASSERT(HiiHandle != nullptr);
  ASSERT(StringId != 0);
  const PoolAsciiString Best = BestLanguage(HiiHandle, Language);
  if (!Best) {
    return nullptr;
  }
  const auto Get = [&](UINTN* Size, void* Buffer) {
    return gHiiStringProtocol->GetString(gHiiStringProtocol, Best.get(), HiiHandle, StringId,
                                         static_cast<CHAR16*>(Buffer), Size, nullptr);
  };
  PoolBuffer String;
  CHAR16 Scratch = 0;
  String.Fill(Get, &Scratch);
  return String.Take<CHAR16[]>();
}
