// Reading the records that come with assertions and debug messages.

#include <Library/BaseMemoryLib.h>
#include <Library/DebugLib.h>
#include <Library/StatusCodeData.h>
#include <Library/StringLib.h>

bool ExtractAssertInfoFromStatusData(EFI_STATUS_CODE_TYPE CodeType, EFI_STATUS_CODE_VALUE Value,
                                     const EFI_STATUS_CODE_DATA* Data, const CHAR8** Filename,
                                     const CHAR8** Description, UINT32* LineNumber) {
  ASSERT(Data != nullptr);
  ASSERT(Filename != nullptr);
  ASSERT(Description != nullptr);
  ASSERT(LineNumber != nullptr);
  if ((CodeType & EFI_STATUS_CODE_TYPE_MASK) != EFI_ERROR_CODE ||
      (CodeType & EFI_STATUS_CODE_SEVERITY_MASK) != EFI_ERROR_UNRECOVERED ||
      (Value & EFI_STATUS_CODE_OPERATION_MASK) != EFI_SW_EC_ILLEGAL_SOFTWARE_STATE) {
    return false;
  }
  const auto* Assertion = reinterpret_cast<const ASSERT_STATUS_DATA*>(Data);
  *Filename = reinterpret_cast<const CHAR8*>(Assertion + 1);
  *Description = *Filename + AsciiStrSize(*Filename);
  *LineNumber = Assertion->LineNumber;
  return true;
}

bool ExtractDebugInfoFromStatusData(const EFI_STATUS_CODE_DATA* Data, UINT32* ErrorLevel, Bytes* Marker,
                                    const CHAR8** Format) {
  ASSERT(Data != nullptr);
  ASSERT(ErrorLevel != nullptr);
  ASSERT(Marker != nullptr);
  ASSERT(Format != nullptr);
  if (!GuidEqual(&Data->Type, &EFI_STATUS_CODE_DATA_TYPE_DEBUG_GUID)) {
    return false;
  }
  const auto* Message = reinterpret_cast<const DEBUG_MESSAGE_STATUS_DATA*>(Data);
  *ErrorLevel = Message->ErrorLevel;
  *Marker = Message->Arguments;
  *Format = reinterpret_cast<const CHAR8*>(Message + 1);
  return true;
}
