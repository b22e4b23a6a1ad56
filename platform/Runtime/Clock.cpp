// The MC146818 clock, in the form that every PC keeps it in: two decimal digits a register, and 24 hours.
#include "Runtime/Clock.h"

#include <Library/CalendarLib.h>
#include <Library/CmosLib.h>
#include <Library/CpuLib.h>

#include <optional>

namespace Runtime {
namespace {

enum CLOCK_REGISTER : UINT8 {
  SECOND = 0x00,
  ALARM_SECOND = 0x01,
  MINUTE = 0x02,
  ALARM_MINUTE = 0x03,
  HOUR = 0x04,
  ALARM_HOUR = 0x05,
  DAY = 0x07,
  MONTH = 0x08,
  YEAR = 0x09,
  STATUS = 0x0A,
  CONTROL = 0x0B,
  EVENTS = 0x0C,  // Reading clears it.
  CENTURY = 0x32,
};

constexpr UINT8 STATUS_UPDATING = 0x80;
constexpr UINT8 CONTROL_24_HOURS = 0x02;
constexpr UINT8 CONTROL_BINARY = 0x04;
constexpr UINT8 CONTROL_ALARM = 0x20;
constexpr UINT8 CONTROL_HOLD = 0x80;
constexpr UINT8 EVENT_ALARM = 0x20;

// An update lasts two milliseconds at most, which is far fewer polls than these.
constexpr UINTN UPDATE_POLL_LIMIT = 1'000'000;

// One count a second, good to 50 parts in a million.
constexpr EFI_TIME_CAPABILITIES CAPABILITIES{.Resolution = 1, .Accuracy = 50'000'000, .SetsToZero = false};

// The clock has no registers for these, so they last until the next reset.
INT16 mTimeZone = EFI_UNSPECIFIED_TIMEZONE;
UINT8 mDaylight;
std::optional<EFI_TIME> mWakeupTime;

UINT8 ReadNumber(CLOCK_REGISTER Register) {
  const UINT8 Digits = CmosByteRead(Register);
  return static_cast<UINT8>(Digits / 16 * 10 + Digits % 16);
}

void WriteNumber(CLOCK_REGISTER Register, int Number) {
  CmosByteWrite(Register, static_cast<UINT8>(Number / 10 * 16 + Number % 10));
}

bool IsValid(const EFI_TIME& Time) {
  constexpr int MINUTES_PER_DAY = 24 * 60;
  const auto Within = [](INT64 Value, INT64 Lowest, INT64 Highest) { return Value >= Lowest && Value <= Highest; };
  return Within(Time.Year, 1900, 9999) && Within(Time.Month, 1, 12) &&
         Within(Time.Day, 1, DaysInMonth(Time.Year, Time.Month)) && Time.Hour < 24 && Time.Minute < 60 &&
         Time.Second < 60 && Time.Nanosecond < 1'000'000'000 &&
         (Time.TimeZone == EFI_UNSPECIFIED_TIMEZONE || Within(Time.TimeZone, -MINUTES_PER_DAY, MINUTES_PER_DAY)) &&
         Time.Daylight <= (EFI_TIME_ADJUST_DAYLIGHT | EFI_TIME_IN_DAYLIGHT);
}

// The registers are of one instant when no update was under way before, and none has come between.
std::optional<EFI_TIME> ReadClock() {
  const InterruptGuard Guard;
  for (UINTN Polls = 0; Polls < UPDATE_POLL_LIMIT; ++Polls) {
    if ((CmosByteRead(STATUS) & STATUS_UPDATING) != 0) {
      continue;
    }
    EFI_TIME Time{.Second = ReadNumber(SECOND), .TimeZone = mTimeZone, .Daylight = mDaylight};
    Time.Minute = ReadNumber(MINUTE);
    Time.Hour = ReadNumber(HOUR);
    Time.Day = ReadNumber(DAY);
    Time.Month = ReadNumber(MONTH);
    Time.Year = static_cast<UINT16>(ReadNumber(CENTURY) * 100 + ReadNumber(YEAR));
    if (ReadNumber(SECOND) == Time.Second) {
      return IsValid(Time) ? std::optional{Time} : std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace

EFI_STATUS GetTime(EFI_TIME* Time, EFI_TIME_CAPABILITIES* Capabilities) {
  if (Time == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  const std::optional<EFI_TIME> Now = ReadClock();
  if (!Now) {
    return EFI_DEVICE_ERROR;
  }
  *Time = *Now;
  if (Capabilities != nullptr) {
    *Capabilities = CAPABILITIES;
  }
  return EFI_SUCCESS;
}

EFI_STATUS SetTime(const EFI_TIME* Time) {
  if (Time == nullptr || !IsValid(*Time)) {
    return EFI_INVALID_PARAMETER;
  }
  const InterruptGuard Guard;
  const UINT8 Control = (CmosByteRead(CONTROL) & ~(CONTROL_BINARY | CONTROL_HOLD)) | CONTROL_24_HOURS;
  CmosByteWrite(CONTROL, Control | CONTROL_HOLD);
  WriteNumber(CENTURY, Time->Year / 100);
  WriteNumber(YEAR, Time->Year % 100);
  WriteNumber(MONTH, Time->Month);
  WriteNumber(DAY, Time->Day);
  WriteNumber(HOUR, Time->Hour);
  WriteNumber(MINUTE, Time->Minute);
  WriteNumber(SECOND, Time->Second);
  CmosByteWrite(CONTROL, Control);

  mTimeZone = Time->TimeZone;
  mDaylight = Time->Daylight;
  return EFI_SUCCESS;
}

// The alarm knows only a time of day. Its date is the one last set, or else today's.
EFI_STATUS GetWakeupTime(BOOLEAN* Enabled, BOOLEAN* Pending, EFI_TIME* Time) {
  if (Enabled == nullptr || Pending == nullptr || Time == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  const InterruptGuard Guard;
  const std::optional<EFI_TIME> Date = mWakeupTime ? mWakeupTime : ReadClock();
  if (!Date) {
    return EFI_DEVICE_ERROR;
  }
  *Time = *Date;
  Time->Hour = ReadNumber(ALARM_HOUR);
  Time->Minute = ReadNumber(ALARM_MINUTE);
  Time->Second = ReadNumber(ALARM_SECOND);
  *Enabled = (CmosByteRead(CONTROL) & CONTROL_ALARM) != 0;
  *Pending = (CmosByteRead(EVENTS) & EVENT_ALARM) != 0;
  return EFI_SUCCESS;
}

EFI_STATUS SetWakeupTime(BOOLEAN Enable, const EFI_TIME* Time) {
  if (Enable && (Time == nullptr || !IsValid(*Time))) {
    return EFI_INVALID_PARAMETER;
  }
  const InterruptGuard Guard;
  const UINT8 Control = CmosByteRead(CONTROL) & ~CONTROL_ALARM;
  if (Enable) {
    mWakeupTime = *Time;
    WriteNumber(ALARM_HOUR, Time->Hour);
    WriteNumber(ALARM_MINUTE, Time->Minute);
    WriteNumber(ALARM_SECOND, Time->Second);
  }
  CmosByteWrite(CONTROL, Enable ? Control | CONTROL_ALARM : Control);
  return EFI_SUCCESS;
}

}  // namespace Runtime
