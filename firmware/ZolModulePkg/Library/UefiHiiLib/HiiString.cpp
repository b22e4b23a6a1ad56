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

EFI_STATUS BestLanguage(EFI_HII_HANDLE HiiHandle, const CHAR8* Wanted, PoolAsciiString& Best) {
  PoolAsciiString Supported;
  RETURN_IF_ERROR(HiiSupportedLanguagesRead(HiiHandle, Supported));
  // The list's own first language is the last candidate, so only a list without one matches nothing.
  if (Supported[0] == '\0' || Supported[0] == ';') {
    return EFI_NOT_FOUND;
  }
  PoolBuffer Platform;
  if (GlobalVariableReadAlloc(PLATFORM_LANG_VARIABLE, &Platform) == EFI_OUT_OF_RESOURCES) {
    return EFI_OUT_OF_RESOURCES;
  }
  Best = LanguageBestMatch(Supported.get(), false,
                           {Wanted != nullptr ? Wanted : "", Platform ? Platform.Text() : "", Supported.get()});
  return Best ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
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

EFI_STATUS HiiStringRead(EFI_HII_HANDLE HiiHandle, EFI_STRING_ID StringId, PoolString& Text, const CHAR8* Language) {
  ASSERT(HiiHandle != nullptr);
  ASSERT(StringId != 0);
  Text = nullptr;
  PoolAsciiString Best;
  RETURN_IF_ERROR(BestLanguage(HiiHandle, Language, Best));
  const auto Get = [&](UINTN* Size, void* Buffer) {
    return gHiiStringProtocol->GetString(gHiiStringProtocol, Best.get(), HiiHandle, StringId,
                                         static_cast<CHAR16*>(Buffer), Size, nullptr);
  };
  PoolBuffer String;
  CHAR16 Scratch = 0;
  const EFI_STATUS Status = String.Fill(Get, &Scratch);
  Text = String.Take<CHAR16[]>();
  return Status;
}

PoolString HiiStringGet(EFI_HII_HANDLE HiiHandle, EFI_STRING_ID StringId, const CHAR8* Language) {
  PoolString Text;
  HiiStringRead(HiiHandle, StringId, Text, Language);
  return Text;
}
