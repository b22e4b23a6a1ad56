// Debug messages and assertions, written to the debug port.
//
// An assertion is for a caller's mistake. Bad data from outside gets a status.
#pragma once

#include <Base.h>
#include <Library/AssertionText.h>
#include <Library/PrintLib.h>

inline constexpr UINT8 DBGPROP_ASSERT = 0x01;
inline constexpr UINT8 DBGPROP_PRINT = 0x02;
inline constexpr UINT8 DBGPROP_CODE = 0x04;
inline constexpr UINT8 DBGPROP_ASSERT_BREAKPOINT = 0x10;
inline constexpr UINT8 DBGPROP_ASSERT_HANG = 0x20;

inline constexpr UINT32 ERRLVL_LOAD = 0x0000'0004;
inline constexpr UINT32 ERRLVL_INFO = 0x0000'0040;
inline constexpr UINT32 ERRLVL_DISPATCH = 0x0000'0080;
inline constexpr UINT32 ERRLVL_CACHE = 0x0020'0000;
inline constexpr UINT32 ERRLVL_VERBOSE = 0x0040'0000;
inline constexpr UINT32 ERRLVL_ERROR = 0x8000'0000;

inline FIXED UINT16 PcdDebugOutputPort = 0x0402;
inline FIXED UINT32 PcdDebugLevelMask = 0x8040'004F;
inline FIXED UINT8 PcdDebugFeatureMask = 0x2F;

inline bool IsDebugAssertEnabled() {
  return (PcdDebugFeatureMask & DBGPROP_ASSERT) != 0;
}
inline bool IsDebugPrintEnabled() {
  return (PcdDebugFeatureMask & DBGPROP_PRINT) != 0;
}
inline bool IsDebugCodeEnabled() {
  return (PcdDebugFeatureMask & DBGPROP_CODE) != 0;
}
inline UINT32 DebugErrorLevelGet() {
  return PcdDebugLevelMask;
}

struct EFI_SYSTEM_TABLE;
EFI_STATUS DebugPortLibInit(void* ImageHandle, EFI_SYSTEM_TABLE* SystemTable);

// Writes at most 255 characters, when ErrorLevel shares a bit with the level mask.
void DebugVWrite(UINTN ErrorLevel, const CHAR8* Format, PrintArguments Arguments);

template <typename... Arguments>
void DebugWrite(UINTN ErrorLevel, const CHAR8* Format, Arguments... Values) {
  DebugVWrite(ErrorLevel, Format, PackArguments(Values...));
}

// Report, then trap, hang or return as the feature mask says.
[[gnu::cold]] void DebugAssertFail(const CHAR8* FileName, UINTN LineNumber, const CHAR8* Description)
    __attribute__((analyzer_noreturn));
[[gnu::cold]] void DebugStatusFail(const CHAR8* FileName, UINTN LineNumber, EFI_STATUS Status)
    __attribute__((analyzer_noreturn));

#define DEBUG(ErrorLevel, ...)                                               \
  do {                                                                       \
    if (IsDebugPrintEnabled() && ((ErrorLevel)&DebugErrorLevelGet()) != 0) { \
      DebugWrite(ErrorLevel, __VA_ARGS__);                                   \
    }                                                                        \
  } while (false)

// ASSERT(Condition) reports the condition's own text, ASSERT(Condition, "text") the one given.
#define ASSERT(Condition, ...) ASSERT_REPORTING(Condition, __VA_OPT__(__VA_ARGS__, ) #Condition, )
#define ASSERT_REPORTING(Condition, Text, ...)                          \
  do {                                                                  \
    if (IsDebugAssertEnabled() && !(Condition)) {                       \
      DebugAssertFail(__FILE__, __LINE__, ASSERTION_TEXT<Text>.data()); \
    }                                                                   \
  } while (false)

// The expression is evaluated once, also when assertions are off.
#define ASSERT_EFI_ERROR(Expression)                                                             \
  do {                                                                                           \
    if (const EFI_STATUS Status_ = (Expression); IsDebugAssertEnabled() && EFI_ERROR(Status_)) { \
      DebugStatusFail(__FILE__, __LINE__, Status_);                                              \
    }                                                                                            \
  } while (false)
