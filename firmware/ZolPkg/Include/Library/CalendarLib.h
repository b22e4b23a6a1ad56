// The Gregorian calendar.
#pragma once

#include <Base.h>

// Months count from 1. One that does not exist has 31 days.
constexpr UINT8 DaysInMonth(UINT16 Year, UINT8 Month) {
  const bool IsLeapYear = Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0);
  switch (Month) {
    case 2: return IsLeapYear ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11: return 30;
    default: return 31;
  }
}
