// NUL-terminated UCS-2 and ASCII strings. A length counts characters without the terminator, a size bytes with it.
// UCS-2 strings are 2-byte aligned, and a source never overlaps its destination.
#pragma once

#include <Base.h>

// A longer string is taken for one without a terminator. 0 switches the bound off.
inline FIXED UINT32 PcdMaximumUnicodeStringLength = 1'000'000;
inline FIXED UINT32 PcdMaximumAsciiStringLength = 1'000'000;

UINTN StrLen(const CHAR16* String);
UINTN StrSize(const CHAR16* String);
CHAR16* StrCopy(CHAR16* Destination, const CHAR16* Source);
CHAR16* StrAppend(CHAR16* Destination, const CHAR16* Source);

// Writes exactly Length characters, padding with zeros; a Source that fills them leaves no terminator.
CHAR16* StrCopyN(CHAR16* Destination, const CHAR16* Source, UINTN Length);

// Writes exactly Length characters and a terminator behind the old text.
CHAR16* StrAppendN(CHAR16* Destination, const CHAR16* Source, UINTN Length);

// The difference of the first unequal characters. The counted form still measures both strings whole.
INTN StrCompare(const CHAR16* FirstString, const CHAR16* SecondString);
INTN StrCompareN(const CHAR16* FirstString, const CHAR16* SecondString, UINTN Length);

const CHAR16* StrFind(const CHAR16* String, const CHAR16* SearchString);
inline CHAR16* StrFind(CHAR16* String, const CHAR16* SearchString) {
  return const_cast<CHAR16*>(StrFind(static_cast<const CHAR16*>(String), SearchString));
}

// The same for ASCII, whose bytes count as signed wherever they are compared or widened.
UINTN AsciiStrLen(const CHAR8* String);
UINTN AsciiStrSize(const CHAR8* String);
CHAR8* AsciiStrCopy(CHAR8* Destination, const CHAR8* Source);
CHAR8* AsciiStrCopyN(CHAR8* Destination, const CHAR8* Source, UINTN Length);
INTN AsciiStrCompare(const CHAR8* FirstString, const CHAR8* SecondString);
INTN AsciiStrCompareN(const CHAR8* FirstString, const CHAR8* SecondString, UINTN Length);

CHAR8* StrToAscii(const CHAR16* Source, CHAR8* Destination);
CHAR16* AsciiToStr(const CHAR8* Source, CHAR16* Destination);

constexpr bool CharIsDecimalDigit(CHAR16 Char) {
  return Char >= u'0' && Char <= u'9';
}

constexpr CHAR16 CharUpcase(CHAR16 Char) {
  return Char >= u'a' && Char <= u'z' ? static_cast<CHAR16>(Char - u'a' + u'A') : Char;
}

constexpr bool CharIsHexDigit(CHAR16 Char) {
  return CharIsDecimalDigit(Char) || (CharUpcase(Char) >= u'A' && CharUpcase(Char) <= u'F');
}

// Char is a hexadecimal digit.
constexpr UINTN InternalHexCharToUintn(CHAR16 Char) {
  return CharIsDecimalDigit(Char) ? Char - u'0' : CharUpcase(Char) - u'A' + 10;
}

// Read digits behind any blanks and tabs (and a "0x"), up to the first other character. A text without digits gives 0,
// a number beyond 64 bits MAX_UINT64.
UINT64 StrParseDecimalU64(const CHAR16* String);
UINT64 StrParseHexU64(const CHAR16* String);
