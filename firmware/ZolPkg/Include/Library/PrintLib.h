// Formatted print. The rules are this firmware's own, not the C library's:
//
//   %d         signed decimal         %s %S  UCS-2 string     %g  pointer to a GUID
//   %x %X      upper-case hex         %a     ASCII string     %t  pointer to an EFI_TIME
//   %p         64-bit hex, no "0x"    %c     UCS-2 character  %r  EFI_STATUS as text
//
// Numbers take 32 bits of their argument unless `l` or `L` is given; %X and %p pad with zeros. The flags are `-`, `+`,
// blank, `0` and `,` (groups of three), and `*` takes a width or precision from the arguments. There is no %u. A line
// feed in the format becomes CR LF.
//
// Buffer sizes are in bytes. Output that does not fit is cut and still terminated, and the result is the number of
// characters written.
#pragma once

#include <Base.h>

inline constexpr UINTN PRINT_FLAG_LEFT = 0x01;
inline constexpr UINTN PRINT_FLAG_COMMA = 0x08;
inline constexpr UINTN PRINT_FLAG_ZERO_PAD = 0x20;
inline constexpr UINTN PRINT_FLAG_HEX = 0x80;

// An argument list is an array of 8-byte slots. A conversion that finds none left reads 0.
using PrintArguments = std::span<const UINT64>;

template <typename T>
UINT64 PrintSlot(T Argument) {
  if constexpr (std::is_pointer_v<T> || std::is_null_pointer_v<T>) {
    return AddressOf(Argument);
  } else {
    return static_cast<UINT64>(Argument);
  }
}

template <typename... Arguments>
std::array<UINT64, sizeof...(Arguments)> PackArguments(Arguments... Values) {
  return {PrintSlot(Values)...};
}

UINTN UnicodeVFormat(CHAR16* StartOfBuffer, UINTN BufferSize, const CHAR16* FormatString, PrintArguments Arguments);
UINTN UnicodeVFormatAsciiFmt(CHAR16* StartOfBuffer, UINTN BufferSize, const CHAR8* FormatString,
                             PrintArguments Arguments);
UINTN AsciiVFormat(CHAR8* StartOfBuffer, UINTN BufferSize, const CHAR8* FormatString, PrintArguments Arguments);

// For slots that arrive inside a record, as those of a debug status code do.
UINTN AsciiFormatPackedArgs(CHAR8* StartOfBuffer, UINTN BufferSize, const CHAR8* FormatString, Bytes PackedArguments);

template <typename... Arguments>
UINTN UnicodeFormat(CHAR16* StartOfBuffer, UINTN BufferSize, const CHAR16* FormatString, Arguments... Values) {
  return UnicodeVFormat(StartOfBuffer, BufferSize, FormatString, PackArguments(Values...));
}

template <typename... Arguments>
UINTN UnicodeFormatAsciiFmt(CHAR16* StartOfBuffer, UINTN BufferSize, const CHAR8* FormatString, Arguments... Values) {
  return UnicodeVFormatAsciiFmt(StartOfBuffer, BufferSize, FormatString, PackArguments(Values...));
}

template <typename... Arguments>
UINTN AsciiFormat(CHAR8* StartOfBuffer, UINTN BufferSize, const CHAR8* FormatString, Arguments... Values) {
  return AsciiVFormat(StartOfBuffer, BufferSize, FormatString, PackArguments(Values...));
}

// Writes one number in at most Width characters (37 for a Width of 0) and a terminator. A number that is too wide
// loses its low digits. PRINT_FLAG_LEFT is accepted, but no blanks are ever written.
UINTN UnicodeValueFormat(CHAR16* Buffer, UINTN Flags, INT64 Value, UINTN Width);
