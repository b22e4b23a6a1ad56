// Status codes: the progress, error and debug reports that modules send to whoever listens.
#pragma once

#include <Base.h>

using EFI_STATUS_CODE_TYPE = UINT32;
using EFI_STATUS_CODE_VALUE = UINT32;

// A type is a kind in its low byte and, for errors, a severity in its high byte.
inline constexpr EFI_STATUS_CODE_TYPE EFI_STATUS_CODE_TYPE_MASK = 0x0000'00FF;
inline constexpr EFI_STATUS_CODE_TYPE EFI_PROGRESS_CODE = 1;
inline constexpr EFI_STATUS_CODE_TYPE EFI_ERROR_CODE = 2;
inline constexpr EFI_STATUS_CODE_TYPE EFI_DEBUG_CODE = 3;

inline constexpr EFI_STATUS_CODE_TYPE EFI_STATUS_CODE_SEVERITY_MASK = 0xFF00'0000;
inline constexpr EFI_STATUS_CODE_TYPE EFI_ERROR_MINOR = 0x4000'0000;
inline constexpr EFI_STATUS_CODE_TYPE EFI_ERROR_MAJOR = 0x8000'0000;
inline constexpr EFI_STATUS_CODE_TYPE EFI_ERROR_UNRECOVERED = 0x9000'0000;

// A value is a class and subclass in its high half, and an operation in its low half.
inline constexpr EFI_STATUS_CODE_VALUE EFI_STATUS_CODE_OPERATION_MASK = 0x0000'FFFF;
inline constexpr EFI_STATUS_CODE_VALUE EFI_SOFTWARE_PEI_CORE = 0x0302'0000;
inline constexpr EFI_STATUS_CODE_VALUE EFI_SOFTWARE_DXE_BS_DRIVER = 0x0305'0000;

inline constexpr EFI_STATUS_CODE_VALUE EFI_SW_PC_INIT = 0x0000;
inline constexpr EFI_STATUS_CODE_VALUE EFI_SW_PC_INIT_BEGIN = 0x0002;
inline constexpr EFI_STATUS_CODE_VALUE EFI_SW_PC_INIT_END = 0x0003;
inline constexpr EFI_STATUS_CODE_VALUE EFI_SW_PC_INPUT_WAIT = 0x0006;
inline constexpr EFI_STATUS_CODE_VALUE EFI_SW_PC_USER_SETUP = 0x0007;
inline constexpr EFI_STATUS_CODE_VALUE EFI_SW_PS_EC_RESET_NOT_AVAILABLE = 0x1000;

// The head of the data that may come with a report. Size bytes follow it.
struct EFI_STATUS_CODE_DATA {
  UINT16 HeaderSize;
  UINT16 Size;
  EFI_GUID Type;
};
static_assert(sizeof(EFI_STATUS_CODE_DATA) == 20);

inline constexpr EFI_GUID EFI_STATUS_CODE_SPECIFIC_DATA_GUID = "335984BD-E805-409A-B8F8-D27ECE5FF7A6"_guid;

struct EFI_DEVICE_HANDLE_EXTENDED_DATA {
  EFI_STATUS_CODE_DATA DataHeader;
  UINT32 Padding;
  const void* Handle;
};
static_assert(sizeof(EFI_DEVICE_HANDLE_EXTENDED_DATA) == 32);
