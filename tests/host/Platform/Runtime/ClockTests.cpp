// The real-time clock and its alarm.
#include "Support/Assertions.h"
#include "Support/Cmos.h"
#include "Support/HostPlatform.h"

namespace {

using Clock = PlatformTest;

// Numbers are not padded, so the second of January reads as 2025-1-2.
std::string Text(const EFI_TIME& Time) {
  char Buffer[32];
  AsciiFormat(Buffer, sizeof(Buffer), "%d-%d-%d %d:%d:%d", Time.Year, Time.Month, Time.Day, Time.Hour, Time.Minute,
              Time.Second);
  return Buffer;
}

TEST_F(Clock, HoldsValidTimesInDecimalDigits) {
  EFI_TIME Time{2000, 2, 29, 23, 59, 58};
  ASSERT_SUCCESS(gRT->SetTime(&Time));
  // Seconds, minutes and hours sit at 0, 2 and 4, with the alarm's between them; day, month and
  // year are at 7 to 9. The last byte selects 24-hour mode and decimal digits. The century has its
  // own byte, checked next.
  EXPECT_THAT(std::vector(gCmos.begin(), gCmos.begin() + 12),
              testing::ElementsAre(0x58, 0, 0x59, 0, 0x23, 0, 0, 0x29, 0x02, 0x00, 0, 0x02));
  EXPECT_EQ(gCmos[0x32], 0x20);

  // 2100 is no leap year, being divisible by 100 but not by 400, whereas 2000 above is one.
  for (const EFI_TIME Invalid : {EFI_TIME{2100, 2, 29}, {2024, 13, 1}, {2024, 0, 1}, {2024, 4, 31}, {2024, 1, 1, 24}}) {
    EXPECT_EQ(gRT->SetTime(&Invalid), EFI_INVALID_PARAMETER) << Text(Invalid);
  }
  // The refused times must have left the clock as it was.
  ASSERT_SUCCESS(gRT->GetTime(&Time, nullptr));
  EXPECT_EQ(Text(Time), "2000-2-29 23:59:58");

  // Month 13 in decimal digits: a clock holding nonsense is reported instead of being passed on.
  gCmos[0x08] = 0x13;
  EXPECT_EQ(gRT->GetTime(&Time, nullptr), EFI_DEVICE_ERROR);
}

TEST_F(Clock, TheAlarmCanBeReadBeforeItIsSetAndKeepsItsTimeWhenOff) {
  BOOLEAN Enabled = true;
  BOOLEAN Pending = true;
  EFI_TIME Time{};
  ASSERT_SUCCESS(gRT->GetWakeupTime(&Enabled, &Pending, &Time));
  EXPECT_EQ(Text(Time), "2024-2-28 0:0:0");
  EXPECT_FALSE(Enabled || Pending);

  Time = {2025, 1, 2, 6, 30, 15};
  ASSERT_SUCCESS(gRT->SetWakeupTime(true, &Time));
  gRT->GetWakeupTime(&Enabled, &Pending, &Time);
  EXPECT_TRUE(Enabled);

  // Switching the alarm off needs no time, so null is accepted here.
  ASSERT_SUCCESS(gRT->SetWakeupTime(false, nullptr));
  gRT->GetWakeupTime(&Enabled, &Pending, &Time);
  EXPECT_FALSE(Enabled);
  EXPECT_EQ(Text(Time), "2025-1-2 6:30:15");
}

}  // namespace
