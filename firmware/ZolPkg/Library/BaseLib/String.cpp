// UCS-2 and ASCII strings.

#include <Library/BaseMemoryLib.h>
#include <Library/DebugLib.h>
#include <Library/MathLib.h>
#include <Library/StringLib.h>

namespace {

// How many characters From lies above To. It wraps to a huge number when From lies below, which is what lets a pair of
// "far enough above" tests say that two ranges are disjoint.
template <typename Char>
UINTN Distance(const void* From, const void* To) {
  return (AddressOf(From) - AddressOf(To)) / sizeof(Char);
}

void AssertDestination(const CHAR16* Destination) {
  ASSERT(Destination != nullptr);
  ASSERT(AddressOf(Destination) % 2 == 0, "((UINTN) Destination & 0x00000001) == 0");
}

void AssertUnicodeCount(UINTN Length) {
  if (PcdMaximumUnicodeStringLength != 0) {
    ASSERT(Length <= PcdMaximumUnicodeStringLength);
  }
}

void AssertAsciiCount(UINTN Length) {
  if (PcdMaximumAsciiStringLength != 0) {
    ASSERT(Length <= PcdMaximumAsciiStringLength);
  }
}

void AssertBothValid(const CHAR16* FirstString, const CHAR16* SecondString) {
  ASSERT(StrSize(FirstString) != 0, "StrSize (FirstString) != 0");
  ASSERT(StrSize(SecondString) != 0, "StrSize (SecondString) != 0");
}

void AssertBothValid(const CHAR8* FirstString, const CHAR8* SecondString) {
  ASSERT(AsciiStrSize(FirstString) != 0, "AsciiStrSize (FirstString)");
  ASSERT(AsciiStrSize(SecondString) != 0, "AsciiStrSize (SecondString)");
}

template <typename Char>
Char* CopyPadded(Char* Destination, const Char* Source, UINTN Length) {
  UINTN Copied = 0;
  for (; Copied < Length && Source[Copied] != 0; ++Copied) {
    Destination[Copied] = Source[Copied];
  }
  ClearMem(Destination + Copied, (Length - Copied) * sizeof(Char));
  return Destination;
}

// Length is not 0.
template <typename Char>
INTN Compare(const Char* First, const Char* Second, UINTN Length) {
  for (; *First != 0 && *First == *Second && Length > 1; --Length) {
    ++First;
    ++Second;
  }
  return INTN{*First} - INTN{*Second};
}

const CHAR16* SkipBlanksAndZeros(const CHAR16* String) {
  ASSERT(StrSize(String) != 0, "StrSize (String) != 0");
  while (*String == u' ' || *String == u'\t') {
    ++String;
  }
  while (*String == u'0') {
    ++String;
  }
  return String;
}

UINT64 ParseDigits(const CHAR16* Digits, UINT32 Radix) {
  UINT64 Result = 0;
  for (; CharIsHexDigit(*Digits) && InternalHexCharToUintn(*Digits) < Radix; ++Digits) {
    const UINTN Digit = InternalHexCharToUintn(*Digits);
    if (Result > (MAX_UINT64 - Digit) / Radix) {
      return MAX_UINT64;
    }
    Result = MulU64x32(Result, Radix) + Digit;
  }
  return Result;
}

}  // namespace

UINTN StrLen(const CHAR16* String) {
  ASSERT(String != nullptr);
  ASSERT(AddressOf(String) % 2 == 0, "((UINTN) String & 0x00000001) == 0");
  UINTN Length = 0;
  for (; String[Length] != 0; ++Length) {
    if (PcdMaximumUnicodeStringLength != 0) {
      ASSERT(Length < PcdMaximumUnicodeStringLength);
    }
  }
  return Length;
}

UINTN StrSize(const CHAR16* String) {
  return (StrLen(String) + 1) * sizeof(CHAR16);
}

CHAR16* StrCopy(CHAR16* Destination, const CHAR16* Source) {
  AssertDestination(Destination);
  const UINTN Length = StrLen(Source);
  ASSERT(Distance<CHAR16>(Destination, Source) > Length, "(UINTN)(Destination - Source) > StrLen (Source)");
  ASSERT(Distance<CHAR16>(Source, Destination) > Length, "(UINTN)(Source - Destination) > StrLen (Source)");
  return CopyPadded(Destination, Source, Length + 1);
}

CHAR16* StrCopyN(CHAR16* Destination, const CHAR16* Source, UINTN Length) {
  if (Length == 0) {
    return Destination;
  }
  AssertDestination(Destination);
  ASSERT(Distance<CHAR16>(Destination, Source) > StrLen(Source), "(UINTN)(Destination - Source) > StrLen (Source)");
  ASSERT(Distance<CHAR16>(Source, Destination) >= Length, "(UINTN)(Source - Destination) >= Length");
  AssertUnicodeCount(Length);
  return CopyPadded(Destination, Source, Length);
}

CHAR16* StrAppend(CHAR16* Destination, const CHAR16* Source) {
  StrCopy(Destination + StrLen(Destination), Source);
  ASSERT(StrSize(Destination) != 0, "StrSize (Destination) != 0");
  return Destination;
}

CHAR16* StrAppendN(CHAR16* Destination, const CHAR16* Source, UINTN Length) {
  StrCopyN(Destination + StrLen(Destination), Source, Length)[Length] = 0;
  ASSERT(StrSize(Destination) != 0, "StrSize (Destination) != 0");
  return Destination;
}

INTN StrCompare(const CHAR16* FirstString, const CHAR16* SecondString) {
  AssertBothValid(FirstString, SecondString);
  return Compare(FirstString, SecondString, MAX_UINTN);
}

INTN StrCompareN(const CHAR16* FirstString, const CHAR16* SecondString, UINTN Length) {
  if (Length == 0) {
    return 0;
  }
  AssertBothValid(FirstString, SecondString);
  AssertUnicodeCount(Length);
  return Compare(FirstString, SecondString, Length);
}

const CHAR16* StrFind(const CHAR16* String, const CHAR16* SearchString) {
  ASSERT(StrSize(String) != 0, "StrSize (String) != 0");
  ASSERT(StrSize(SearchString) != 0, "StrSize (SearchString) != 0");
  const UINTN Length = StrLen(SearchString);
  if (Length == 0) {
    return String;
  }
  for (; *String != 0; ++String) {
    if (Compare(String, SearchString, Length) == 0) {
      return String;
    }
  }
  return nullptr;
}

UINTN AsciiStrLen(const CHAR8* String) {
  ASSERT(String != nullptr);
  UINTN Length = 0;
  for (; String[Length] != 0; ++Length) {
    if (PcdMaximumAsciiStringLength != 0) {
      ASSERT(Length < PcdMaximumAsciiStringLength);
    }
  }
  return Length;
}

UINTN AsciiStrSize(const CHAR8* String) {
  return AsciiStrLen(String) + 1;
}

CHAR8* AsciiStrCopy(CHAR8* Destination, const CHAR8* Source) {
  ASSERT(Destination != nullptr);
  const UINTN Length = AsciiStrLen(Source);
  ASSERT(Distance<CHAR8>(Destination, Source) > Length, "(UINTN)(Destination - Source) > AsciiStrLen (Source)");
  ASSERT(Distance<CHAR8>(Source, Destination) > Length, "(UINTN)(Source - Destination) > AsciiStrLen (Source)");
  return CopyPadded(Destination, Source, Length + 1);
}

CHAR8* AsciiStrCopyN(CHAR8* Destination, const CHAR8* Source, UINTN Length) {
  if (Length == 0) {
    return Destination;
  }
  ASSERT(Destination != nullptr);
  ASSERT(Distance<CHAR8>(Destination, Source) > AsciiStrLen(Source),
         "(UINTN)(Destination - Source) > AsciiStrLen (Source)");
  ASSERT(Distance<CHAR8>(Source, Destination) >= Length, "(UINTN)(Source - Destination) >= Length");
  AssertAsciiCount(Length);
  return CopyPadded(Destination, Source, Length);
}

INTN AsciiStrCompare(const CHAR8* FirstString, const CHAR8* SecondString) {
  AssertBothValid(FirstString, SecondString);
  return Compare(FirstString, SecondString, MAX_UINTN);
}

INTN AsciiStrCompareN(const CHAR8* FirstString, const CHAR8* SecondString, UINTN Length) {
  if (Length == 0) {
    return 0;
  }
  AssertBothValid(FirstString, SecondString);
  AssertAsciiCount(Length);
  return Compare(FirstString, SecondString, Length);
}

CHAR8* StrToAscii(const CHAR16* Source, CHAR8* Destination) {
  ASSERT(Destination != nullptr);
  ASSERT(StrSize(Source) != 0, "StrSize (Source) != 0");
  const UINTN Length = StrLen(Source);
  ASSERT(Distance<CHAR16>(Destination, Source) > Length, "(UINTN) ((CHAR16 *) Destination - Source) > StrLen (Source)");
  ASSERT(Distance<CHAR8>(Source, Destination) > Length, "(UINTN) ((CHAR8 *) Source - Destination) > StrLen (Source)");
  for (UINTN Index = 0; Index <= Length; ++Index) {
    ASSERT(Source[Index] < 0x100, "*Source < 0x100");
    Destination[Index] = static_cast<CHAR8>(Source[Index]);
  }
  ASSERT(AsciiStrSize(Destination) != 0, "AsciiStrSize (ReturnValue) != 0");
  return Destination;
}

CHAR16* AsciiToStr(const CHAR8* Source, CHAR16* Destination) {
  ASSERT(Destination != nullptr);
  ASSERT(AsciiStrSize(Source) != 0, "AsciiStrSize (Source) != 0");
  const UINTN Length = AsciiStrLen(Source);
  ASSERT(Distance<CHAR8>(Destination, Source) > Length,
         "(UINTN) ((CHAR8 *) Destination - Source) > AsciiStrLen (Source)");
  ASSERT(Distance<CHAR8>(Source, Destination) > Length * sizeof(CHAR16),
         "(UINTN) (Source - (CHAR8 *) Destination) > (AsciiStrLen (Source) * sizeof (CHAR16))");
  for (UINTN Index = 0; Index <= Length; ++Index) {
    Destination[Index] = static_cast<CHAR16>(static_cast<INT8>(Source[Index]));
  }
  ASSERT(StrSize(Destination) != 0, "StrSize (ReturnValue) != 0");
  return Destination;
}

UINT64 StrParseDecimalU64(const CHAR16* String) {
  return ParseDigits(SkipBlanksAndZeros(String), 10);
}

UINT64 StrParseHexU64(const CHAR16* String) {
  const CHAR16* Digits = SkipBlanksAndZeros(String);
  const bool AtPrefix = CharUpcase(*Digits) == u'X' && Digits != String && Digits[-1] == u'0';
  return ParseDigits(AtPrefix ? Digits + 1 : Digits, 16);
}
