// Values as text, and finding them in configuration strings.
//
// Byte text is two hexadecimal digits for each byte, the last byte first. Character text, which only strings in a
// name/value store use, is four digits for each character, in order.
#pragma once

#include <Library/MemoryAllocationLib.h>

#include <optional>
#include <string_view>

namespace Lorimel {

enum class HexCase : UINT8 { Upper, Lower };

PoolString ByteTextOf(Bytes Data, HexCase Case);
PoolString CharacterTextOf(std::u16string_view Characters, HexCase Case);

// A text that does not fit gives buffer-too-small and writes nothing. A short byte text leaves the upper bytes as they
// were; Characters includes the room for the terminator.
EFI_STATUS DecodeByteText(std::u16string_view Text, MutableBytes Data);
EFI_STATUS DecodeCharacterText(std::u16string_view Text, std::span<CHAR16> Characters);

// Any 64-bit number in decimal, which the print rules give only for signed ones.
using DECIMAL_TEXT = std::array<CHAR16, sizeof("18446744073709551615")>;
DECIMAL_TEXT DecimalTextOf(UINT64 Number, bool IsSigned);

// What follows the first whole "&Name" element, or null.
const CHAR16* FindElement(const CHAR16* ConfigString, std::u16string_view Name);

// The text between the "=" at Position and the next element. Nothing when Position is null or points at anything else.
std::optional<std::u16string_view> ValueAt(const CHAR16* Position);

}  // namespace Lorimel
