// The receiver of the pre-memory phase's status codes.
#pragma once

#include <Pi/PeiServices.h>

struct EFI_PEI_PROGRESS_CODE_PPI {
  static constexpr EFI_GUID Guid = "229832D3-7A30-4B36-B827-F40CB7D45436"_guid;

  EFI_PEI_REPORT_STATUS_CODE ReportStatusCode;
};
