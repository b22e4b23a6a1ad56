// Status-code reports of the driver phase. One of a kind that is switched off, or that nobody is there to take, is
// unsupported; callers need not ask first and need not care.
#pragma once

#include <Library/StatusCodeKinds.h>
#include <Protocol/StatusCode.h>

// Null while the protocol is not installed; it is looked for again each time.
EFI_STATUS_CODE_PROTOCOL* StatusCodeProtocolGet();

EFI_STATUS StatusCodeReportWorker(EFI_STATUS_CODE_TYPE Type, EFI_STATUS_CODE_VALUE Value, UINT32 Instance,
                                  const EFI_GUID* CallerId, const EFI_STATUS_CODE_DATA* Data);

// Reports in the name of this image, without data.
EFI_STATUS StatusCodeReport(EFI_STATUS_CODE_TYPE Type, EFI_STATUS_CODE_VALUE Value);
