// Strings of package lists and strings in pool.
#include "LorimelDxe/FormSet/Strings.h"

#include <Library/HiiLib.h>

namespace Lorimel {

EFI_STRING_ID BrowserStringNew(const CHAR16* String, EFI_HII_HANDLE HiiHandle) {
  return HiiStringSet(HiiHandle, 0, String, nullptr);
}

void BrowserStringSet(EFI_STRING_ID StringId, const CHAR16* String, EFI_HII_HANDLE HiiHandle) {
  if (StringId != 0) {
    HiiStringSet(HiiHandle, StringId, String, nullptr);
  }
}

void BrowserStringDelete(EFI_STRING_ID StringId, EFI_HII_HANDLE HiiHandle) {
  BrowserStringSet(StringId, u"", HiiHandle);
}

EFI_STATUS BrowserStringRead(EFI_STRING_ID StringId, EFI_HII_HANDLE HiiHandle, PoolString& Text) {
  Text = nullptr;
  const EFI_STATUS Status = StringId != 0 ? HiiStringRead(HiiHandle, StringId, Text) : EFI_NOT_FOUND;
  return Status == EFI_SUCCESS || Status == EFI_OUT_OF_RESOURCES ? Status : EFI_NOT_FOUND;
}

PoolString BrowserStringGetOrNull(EFI_STRING_ID StringId, EFI_HII_HANDLE HiiHandle) {
  if (HiiHandle == nullptr) {
    return nullptr;
  }
  PoolString Text;
  return BrowserStringRead(StringId, HiiHandle, Text) == EFI_NOT_FOUND ? PoolStringOfOrNull(gMissingText)
                                                                       : std::move(Text);
}

PoolString PoolStringNewOrNull(UINTN Length) {
  return PoolNewArray<CHAR16>(Length + 1);
}

PoolString PoolStringOfOrNull(std::u16string_view Characters) {
  PoolString String = PoolStringNewOrNull(Characters.size());
  if (String) {
    std::ranges::copy(Characters, String.get());
  }
  return String;
}

PoolString PoolStringJoinOrNull(std::initializer_list<const CHAR16*> Parts) {
  UINTN Length = 0;
  for (const CHAR16* Part : Parts) {
    Length += StrLen(Part);
  }
  PoolString Joined = PoolStringNewOrNull(Length);
  if (!Joined) {
    return nullptr;
  }
  for (const CHAR16* Part : Parts) {
    StrAppend(Joined.get(), Part);
  }
  return Joined;
}

}  // namespace Lorimel
