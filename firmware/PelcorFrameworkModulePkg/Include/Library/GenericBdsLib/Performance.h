// The boot performance record that an operating system can read. Callers ask IsPerfMeasureEnabled first.
#pragma once

#include <Uefi/Types.h>

// Holds the area's address in eight bytes.
inline constexpr CHAR16 PERF_DATA_ADDRESS_VARIABLE[] = u"PerfDataMemAddr";
inline constexpr EFI_GUID PERF_DATA_VENDOR_GUID = "76B6BDFA-2ACD-4462-9E3F-CB58C969D937"_guid;

inline constexpr UINTN PERF_DATA_AREA_SIZE = 16_KiB;

// The start of the area. The records follow.
struct PERF_DATA_HEADER {
  static constexpr UINT32 SIGNATURE = Signature32("Perf");

  UINT8 Unused[1624];
  UINT64 CpuFreq;  // timer ticks in a millisecond
  UINT64 BdsRaw;   // ticks from the timer's start value to the hand-over
  UINT32 Count;
  UINT32 Signature;
};
static_assert(sizeof(PERF_DATA_HEADER) == 1648);

struct PERF_DATA_RECORD {
  CHAR8 Token[28];  // terminated
  UINT32 Duration;  // in milliseconds
};
static_assert(sizeof(PERF_DATA_RECORD) == 32);

// Only the first call that succeeds does anything.
void ReservePerfDataArea();

// Also serves as an event's notification, and uses neither argument.
void WritePerfDataRecord(EFI_EVENT Event, void* Context);
