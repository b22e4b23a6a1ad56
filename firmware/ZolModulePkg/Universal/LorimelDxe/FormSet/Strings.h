// The browser's access to the strings of a package list, and its helpers for pool strings. Running out of pool is
// fatal here, but for the helpers that say they give null, which serve what a forms package makes the browser
// allocate.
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

// The text in the best language; null when the id has none.
PoolString BrowserStringFind(EFI_STRING_ID StringId, EFI_HII_HANDLE HiiHandle);

// The same, with gMissingText for an id without text. Null only for a null handle.
PoolString BrowserStringGet(EFI_STRING_ID StringId, EFI_HII_HANDLE HiiHandle);
// The same, but also null when the pool has run out.
PoolString BrowserStringGetOrNull(EFI_STRING_ID StringId, EFI_HII_HANDLE HiiHandle);

void PoolStringReplace(PoolString& Destination, const CHAR16* Source);

// Destination may be null.
void PoolStringAppend(PoolString& Destination, const CHAR16* Source);

// The parts one after another.
PoolString PoolStringJoin(std::initializer_list<const CHAR16*> Parts);

PoolString PoolStringOf(std::u16string_view Characters);

// Room for Length characters and a terminator, all zero.
PoolString PoolStringNew(UINTN Length);

// These give null when the pool has run out.
PoolString PoolStringNewOrNull(UINTN Length);
PoolString PoolStringOfOrNull(std::u16string_view Characters);
PoolString PoolStringJoinOrNull(std::initializer_list<const CHAR16*> Parts);

}  // namespace Lorimel
