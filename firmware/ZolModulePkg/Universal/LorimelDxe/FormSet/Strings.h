// The browser's access to the strings of a package list, and its helpers for pool strings. Those that make a string
// give null when the pool has run out, and their callers decide what that means.
#pragma once

#include <Library/MemoryAllocationLib.h>
#include <Uefi/Hii.h>

#include <string_view>

namespace Lorimel {

// Stands in for a string that has no text.
inline constexpr const CHAR16* gMissingText = u"!";

// Adds a string in every language of the package list; 0 when the list can take none.
[[nodiscard]] EFI_STRING_ID BrowserStringNew(const CHAR16* String, EFI_HII_HANDLE HiiHandle);

// Replaces the text in every language. The id 0 names no string and is passed over.
void BrowserStringSet(EFI_STRING_ID StringId, const CHAR16* String, EFI_HII_HANDLE HiiHandle);

// Empties the text; HII cannot give an id back.
void BrowserStringDelete(EFI_STRING_ID StringId, EFI_HII_HANDLE HiiHandle);

// The text in the best language. EFI_NOT_FOUND when the id has none, EFI_OUT_OF_RESOURCES when the pool had no room
// for it; Text is null then.
EFI_STATUS BrowserStringRead(EFI_STRING_ID StringId, EFI_HII_HANDLE HiiHandle, PoolString& Text);

// The same, with gMissingText for an id without text. Null for a null handle, and when the pool has run out.
PoolString BrowserStringGetOrNull(EFI_STRING_ID StringId, EFI_HII_HANDLE HiiHandle);

// Room for Length characters and a terminator, all zero.
PoolString PoolStringNewOrNull(UINTN Length);
PoolString PoolStringOfOrNull(std::u16string_view Characters);
// The parts one after another.
PoolString PoolStringJoinOrNull(std::initializer_list<const CHAR16*> Parts);

}  // namespace Lorimel
