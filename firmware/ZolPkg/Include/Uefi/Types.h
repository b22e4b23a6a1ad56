// What UEFI's tables and protocols have in common: handles, events, priority levels, time and the table header.
#pragma once

#include <Base.h>

using EFI_HANDLE = void*;
using EFI_EVENT = void*;
using EFI_LBA = UINT64;
using EFI_VIRTUAL_ADDRESS = UINT64;

// Priority levels

using EFI_TPL = UINTN;

inline constexpr EFI_TPL TPL_APPLICATION = 4;
inline constexpr EFI_TPL TPL_CALLBACK = 8;
inline constexpr EFI_TPL TPL_NOTIFY = 16;
inline constexpr EFI_TPL TPL_HIGH_LEVEL = 31;

// Events

inline constexpr UINT32 EVT_TIMER = 0x8000'0000;
inline constexpr UINT32 EVT_RUNTIME = 0x4000'0000;
inline constexpr UINT32 EVT_NOTIFY_WAIT = 0x0000'0100;
inline constexpr UINT32 EVT_NOTIFY_SIGNAL = 0x0000'0200;
inline constexpr UINT32 EVT_SIGNAL_EXIT_BOOT_SERVICES = 0x0000'0201;
inline constexpr UINT32 EVT_SIGNAL_VIRTUAL_ADDRESS_CHANGE = 0x6000'0202;

using EFI_EVENT_NOTIFY = void (*)(EFI_EVENT Event, void* Context);

enum EFI_TIMER_DELAY : UINT32 { TimerCancel, TimerPeriodic, TimerRelative };

// Timers count in units of 100 ns.
inline constexpr UINT64 TIMER_MICROSECOND = 10;
inline constexpr UINT64 TIMER_MILLISECOND = 1000 * TIMER_MICROSECOND;
inline constexpr UINT64 TIMER_SECOND = 1000 * TIMER_MILLISECOND;

// Time of day

struct EFI_TIME {
  UINT16 Year;
  UINT8 Month;
  UINT8 Day;
  UINT8 Hour;
  UINT8 Minute;
  UINT8 Second;
  UINT8 Pad1;
  UINT32 Nanosecond;
  INT16 TimeZone;
  UINT8 Daylight;
  UINT8 Pad2;
};
static_assert(sizeof(EFI_TIME) == 16);

inline constexpr INT16 EFI_UNSPECIFIED_TIMEZONE = 0x07FF;
inline constexpr UINT8 EFI_TIME_ADJUST_DAYLIGHT = 0x01;
inline constexpr UINT8 EFI_TIME_IN_DAYLIGHT = 0x02;

// Tables

struct EFI_TABLE_HEADER {
  UINT64 Signature;
  UINT32 Revision;
  UINT32 HeaderSize;  // Of the whole table.
  UINT32 CRC32;       // Over the whole table, with this field taken as zero.
  UINT32 Reserved;
};
static_assert(sizeof(EFI_TABLE_HEADER) == 24);

// The number whose bytes in memory spell the eight characters.
constexpr UINT64 Signature64(const CHAR8 (&Text)[9]) {
  UINT64 Value = 0;
  for (int Index = 7; Index >= 0; --Index) {
    Value = Value << 8 | static_cast<UINT8>(Text[Index]);
  }
  return Value;
}

// UEFI 2.3.1, which the system table and both service tables report.
inline constexpr UINT32 EFI_UEFI_REVISION = 2 << 16 | 31;

struct EFI_SYSTEM_TABLE;
struct EFI_DEVICE_PATH_PROTOCOL;

using EFI_IMAGE_ENTRY_POINT = EFI_STATUS (*)(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* SystemTable);

// Fits any member of a table or protocol that nobody needs.
template <typename... Arguments>
EFI_STATUS Unsupported(Arguments... /*Ignored*/) {
  return EFI_UNSUPPORTED;
}
