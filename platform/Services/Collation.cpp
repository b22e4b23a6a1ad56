// The Unicode collation protocol, for the letters of Latin-1.
#include <Library/ProtocolLib.h>
#include <Protocol/UnicodeCollation.h>

#include "Services/Latin1.h"
#include "Services/Services.h"

namespace Services {
namespace {

using COLLATION = EFI_UNICODE_COLLATION_PROTOCOL;
using Latin1::ToLower;
using Latin1::ToUpper;

template <CHAR16 (*Map)(CHAR16)>
void Convert(COLLATION* /*This*/, CHAR16* String) {
  std::transform(String, String + StrLen(String), String, Map);
}

INTN StriColl(COLLATION* /*This*/, const CHAR16* First, const CHAR16* Second) {
  while (*First != u'\0' && ToUpper(*First) == ToUpper(*Second)) {
    ++First;
    ++Second;
  }
  return ToUpper(*First) - ToUpper(*Second);
}

// Set follows a '['. Gives the pattern behind the ']', or null when the character is not in the set or there is no ']'.
const CHAR16* MatchSet(CHAR16 Char, const CHAR16* Set) {
  bool Found = false;
  for (; *Set != u']'; ++Set) {
    if (*Set == u'\0') {
      return nullptr;
    }
    const CHAR16 Lowest = ToUpper(*Set);
    if (Set[1] == u'-' && Set[2] != u']' && Set[2] != u'\0') {
      Set += 2;
    }
    Found = Found || (ToUpper(Char) >= Lowest && ToUpper(Char) <= ToUpper(*Set));
  }
  return Found ? Set + 1 : nullptr;
}

// The pattern behind its first element, or null when that does not stand for the character.
const CHAR16* MatchOne(CHAR16 Char, const CHAR16* Pattern) {
  if (*Pattern == u'[') {
    return MatchSet(Char, Pattern + 1);
  }
  return *Pattern == u'?' || ToUpper(*Pattern) == ToUpper(Char) ? Pattern + 1 : nullptr;
}

// After a mismatch only the latest '*' has to take one more character, so this needs no recursion.
BOOLEAN MetaiMatch(COLLATION* /*This*/, const CHAR16* String, const CHAR16* Pattern) {
  const CHAR16* BehindStar = nullptr;
  const CHAR16* StarEnd = nullptr;
  while (*String != u'\0' || *Pattern == u'*') {
    if (*Pattern == u'*') {
      BehindStar = ++Pattern;
      StarEnd = String;
    } else if (const CHAR16* Rest = MatchOne(*String, Pattern)) {
      Pattern = Rest;
      ++String;
    } else if (BehindStar != nullptr) {
      Pattern = BehindStar;
      String = ++StarEnd;
    } else {
      return false;
    }
  }
  return *Pattern == u'\0';
}

void FatToStr(COLLATION* /*This*/, UINTN FatSize, const CHAR8* Fat, CHAR16* String) {
  for (; FatSize > 0 && *Fat != '\0'; --FatSize) {
    *String++ = static_cast<UINT8>(*Fat++);
  }
  *String = u'\0';
}

bool IsFatCharacter(CHAR16 Upper) {
  constexpr CHAR16 PUNCTUATION[] = u"!#$%&'()-@^_`{}~";
  return (Upper >= u'A' && Upper <= u'Z') || CharIsDecimalDigit(Upper) || std::ranges::count(PUNCTUATION, Upper) != 0;
}

BOOLEAN StrToFat(COLLATION* /*This*/, const CHAR16* String, UINTN FatSize, CHAR8* Fat) {
  bool Replaced = false;
  for (const CHAR8* End = Fat + FatSize; Fat != End && *String != u'\0'; ++String) {
    if (const CHAR16 Upper = ToUpper(*String); IsFatCharacter(Upper)) {
      *Fat++ = static_cast<CHAR8>(Upper);
    } else if (Upper != u'.' && Upper != u' ') {
      *Fat++ = '_';
      Replaced = true;
    }
  }
  return Replaced;
}

constexpr COLLATION COLLATION_PROTOCOL{StriColl, MetaiMatch, Convert<ToLower>, Convert<ToUpper>, FatToStr,
                                       StrToFat, "en"};

}  // namespace

EFI_STATUS InstallCollation() {
  return InstallOnNewHandle(&COLLATION_PROTOCOL);
}

}  // namespace Services
