// Performance marks. This build keeps no log of them, and callers ask IsPerfMeasureEnabled before they set one.
#pragma once

#include <Base.h>

inline constexpr UINT8 PERF_FEATURE_MEASURE = 0x01;
inline FIXED UINT8 PcdPerfFeatureMask = 0;

inline bool IsPerfMeasureEnabled() {
  return (PcdPerfFeatureMask & PERF_FEATURE_MEASURE) != 0;
}

EFI_STATUS PerfMeasureStart(const void* Handle, const CHAR8* Token, const CHAR8* Module, UINT64 TimeStamp);
EFI_STATUS PerfMeasureEnd(const void* Handle, const CHAR8* Token, const CHAR8* Module, UINT64 TimeStamp);

// Marks at the present time, set only while measurement is on.
inline void PerfMarkStart(const CHAR8* Token, const CHAR8* Module = nullptr, const void* Handle = nullptr) {
  if (IsPerfMeasureEnabled()) {
    PerfMeasureStart(Handle, Token, Module, 0);
  }
}
inline void PerfMarkEnd(const CHAR8* Token, const CHAR8* Module = nullptr, const void* Handle = nullptr) {
  if (IsPerfMeasureEnabled()) {
    PerfMeasureEnd(Handle, Token, Module, 0);
  }
}

// Gives the entry after LogEntryKey (zero for the first) and returns its key, or zero when there is none.
UINTN PerfMeasurementGet(UINTN LogEntryKey, const void** Handle, const CHAR8** Token, const CHAR8** Module,
                         UINT64* StartTimeStamp, UINT64* EndTimeStamp);
