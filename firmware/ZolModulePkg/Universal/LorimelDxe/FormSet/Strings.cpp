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

PoolString BrowserStringFind(EFI_STRING_ID StringId, EFI_HII_HANDLE HiiHandle) {
  return StringId != 0 ? HiiStringGet(HiiHandle, StringId, nullptr) : nullptr;
}

PoolString BrowserStringGetOrNull(EFI_STRING_ID StringId, EFI_HII_HANDLE HiiHandle) {
  if (HiiHandle == nullptr) {
    return nullptr;
  }
  PoolString Text = BrowserStringFind(StringId, HiiHandle);
  return Text ? std::move(Text) : PoolStringOfOrNull(gMissingText);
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
