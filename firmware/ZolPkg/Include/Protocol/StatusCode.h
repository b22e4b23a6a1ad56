// The PI protocol that takes the status codes of the driver phase.
#pragma once

#include <Pi/StatusCode.h>

struct EFI_STATUS_CODE_PROTOCOL {
  static constexpr EFI_GUID Guid = "D2B2B828-0826-48A7-B3DF-983C006024F0"_guid;

  // CallerId and Data may be null.
  EFI_STATUS (*ReportStatusCode)(EFI_STATUS_CODE_TYPE Type, EFI_STATUS_CODE_VALUE Value, UINT32 Instance,
                                 const EFI_GUID* CallerId, const EFI_STATUS_CODE_DATA* Data);
};
