// Which kinds of status code this build reports, in either phase.
#pragma once

#include <Pi/StatusCode.h>

inline constexpr UINT8 REPORT_PROGRESS_CODES = 0x01;
inline constexpr UINT8 REPORT_ERROR_CODES = 0x02;
inline constexpr UINT8 REPORT_DEBUG_CODES = 0x04;

inline FIXED UINT8 PcdStatusCodeKindMask = REPORT_PROGRESS_CODES | REPORT_ERROR_CODES | REPORT_DEBUG_CODES;

inline bool IsProgressCodeEnabled() {
  return (PcdStatusCodeKindMask & REPORT_PROGRESS_CODES) != 0;
}
inline bool IsErrorCodeEnabled() {
  return (PcdStatusCodeKindMask & REPORT_ERROR_CODES) != 0;
}
inline bool IsDebugCodeReportEnabled() {
  return (PcdStatusCodeKindMask & REPORT_DEBUG_CODES) != 0;
}

inline bool IsStatusCodeEnabled(EFI_STATUS_CODE_TYPE Type) {
  const EFI_STATUS_CODE_TYPE Kind = Type & EFI_STATUS_CODE_TYPE_MASK;
  return (Kind == EFI_PROGRESS_CODE && IsProgressCodeEnabled()) || (Kind == EFI_ERROR_CODE && IsErrorCodeEnabled()) ||
         (Kind == EFI_DEBUG_CODE && IsDebugCodeReportEnabled());
}
