// Converts between UEFI's time and FAT's.
#include "Storage/Fat/Time.h"

#include <Library/ServiceTables.h>

namespace Fat {
namespace {

// Packs calendar time into FAT's two 16-bit words and unpacks it, in steps of two seconds.
constexpr UINT16 FIRST_YEAR = 1980;
constexpr UINT16 LAST_YEAR = 2107;
// Months and days count from 1, so a zero date would be no valid day.
constexpr STAMP FIRST_DAY{.Time = 0, .Date = 1 << 5 | 1};

}  // namespace

EFI_TIME TimeOf(STAMP Stamp) {
  EFI_TIME Time{};
  Time.Year = FIRST_YEAR + (Stamp.Date >> 9);
  Time.Month = Stamp.Date >> 5 & 0x0F;
  Time.Day = Stamp.Date & 0x1F;
  Time.Hour = Stamp.Time >> 11;
  Time.Minute = Stamp.Time >> 5 & 0x3F;
  Time.Second = (Stamp.Time & 0x1F) * 2;
  Time.TimeZone = EFI_UNSPECIFIED_TIMEZONE;
  return Time;
}

STAMP StampOf(const EFI_TIME& Time) {
  if (Time.Year < FIRST_YEAR || Time.Year > LAST_YEAR) {
    return FIRST_DAY;
  }
  // 2024-03-15 13:45:31 gives the date 44, 3, 15 (0x586F) and the time 13, 45, 15 (0x6DAF), which
  // reads back as 30 seconds.
  return {.Time = static_cast<UINT16>(Time.Hour << 11 | Time.Minute << 5 | Time.Second / 2),
          .Date = static_cast<UINT16>((Time.Year - FIRST_YEAR) << 9 | Time.Month << 5 | Time.Day)};
}

STAMP CurrentStamp() {
  EFI_TIME Now;
  return EFI_ERROR(gRT->GetTime(&Now, nullptr)) ? FIRST_DAY : StampOf(Now);
}

}  // namespace Fat
