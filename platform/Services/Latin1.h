// Upper and lower case, as far as the letters of Latin-1 go.
#pragma once

#include <Base.h>

namespace Latin1 {

inline constexpr int CASE_DISTANCE = u'a' - u'A';

constexpr bool IsCapital(int Char) {
  return (Char >= u'A' && Char <= u'Z') || (Char >= u'À' && Char <= u'Þ' && Char != u'×');
}

constexpr CHAR16 ToUpper(CHAR16 Char) {
  return IsCapital(Char - CASE_DISTANCE) ? Char - CASE_DISTANCE : Char;
}

constexpr CHAR16 ToLower(CHAR16 Char) {
  return IsCapital(Char) ? Char + CASE_DISTANCE : Char;
}

}  // namespace Latin1
