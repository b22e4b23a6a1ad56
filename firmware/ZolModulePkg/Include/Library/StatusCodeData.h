// The records that can come with a status code, and their readers.
#pragma once

#include <Pi/StatusCode.h>

inline constexpr EFI_STATUS_CODE_VALUE EFI_SW_EC_ILLEGAL_SOFTWARE_STATE = 7;
inline constexpr EFI_GUID EFI_STATUS_CODE_DATA_TYPE_DEBUG_GUID = "9A4E9246-D553-11D5-87E2-00062945C3B9"_guid;
inline constexpr EFI_GUID EFI_STATUS_CODE_DATA_TYPE_STRING_GUID = "92D11080-496F-4D95-BE7E-037488382B0A"_guid;

// The file name and the description follow, each with its terminator.
struct ASSERT_STATUS_DATA {
  EFI_STATUS_CODE_DATA Header;
  UINT8 Unused[20];
  UINT32 LineNumber;
  UINT8 AlsoUnused[16];
};
static_assert(offsetof(ASSERT_STATUS_DATA, LineNumber) == 40 && sizeof(ASSERT_STATUS_DATA) == 60);

// The format follows.
struct DEBUG_MESSAGE_STATUS_DATA {
  EFI_STATUS_CODE_DATA Header;
  UINT32 ErrorLevel;
  UINT8 Arguments[12 * sizeof(UINT64)];
};
static_assert(offsetof(DEBUG_MESSAGE_STATUS_DATA, Arguments) == 24 && sizeof(DEBUG_MESSAGE_STATUS_DATA) == 120);

inline constexpr UINT32 EFI_STRING_TYPE_ASCII = 0;

struct [[gnu::packed]] EFI_STATUS_CODE_STRING_DATA {
  EFI_STATUS_CODE_DATA Header;
  UINT32 StringType;
  const CHAR8* String;
};
static_assert(offsetof(EFI_STATUS_CODE_STRING_DATA, String) == 24);

// Each answers false, and leaves its outputs alone, for a report of another kind.
bool ExtractAssertInfoFromStatusData(EFI_STATUS_CODE_TYPE CodeType, EFI_STATUS_CODE_VALUE Value,
                                     const EFI_STATUS_CODE_DATA* Data, const CHAR8** Filename,
                                     const CHAR8** Description, UINT32* LineNumber);
bool ExtractDebugInfoFromStatusData(const EFI_STATUS_CODE_DATA* Data, UINT32* ErrorLevel, Bytes* Marker,
                                    const CHAR8** Format);
