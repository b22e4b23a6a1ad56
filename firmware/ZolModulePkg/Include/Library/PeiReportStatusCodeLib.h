// Reporting status codes in the pre-memory phase. A report of a kind that is switched off answers EFI_UNSUPPORTED.
#pragma once

#include <Pi/StatusCode.h>

// Signs the reports. Each image that makes any defines it.
extern const EFI_GUID gPeiCallerId;

// The data and its header share 512 bytes of the reporter's stack.
inline constexpr UINTN MAX_STATUS_CODE_DATA_SIZE = 512 - sizeof(EFI_STATUS_CODE_DATA);

EFI_STATUS ReportCode(EFI_STATUS_CODE_TYPE Type, EFI_STATUS_CODE_VALUE Value);
EFI_STATUS ReportCodeWithData(EFI_STATUS_CODE_TYPE Type, EFI_STATUS_CODE_VALUE Value, const void* ExtendedData,
                              UINTN ExtendedDataSize);

// CallerId, DataType and the data are optional.
EFI_STATUS ReportCodeEx(EFI_STATUS_CODE_TYPE Type, EFI_STATUS_CODE_VALUE Value, UINT32 Instance,
                        const EFI_GUID* CallerId, const EFI_GUID* DataType, const void* ExtendedData,
                        UINTN ExtendedDataSize);

EFI_STATUS SendStatusCode(EFI_STATUS_CODE_TYPE Type, EFI_STATUS_CODE_VALUE Value, UINT32 Instance,
                          const EFI_GUID* CallerId, const EFI_STATUS_CODE_DATA* Data);

// The platform's own route, which also gets the reports made before there is a status-code PPI.
EFI_STATUS StatusHookInit();
EFI_STATUS StatusHookReport(EFI_STATUS_CODE_TYPE Type, EFI_STATUS_CODE_VALUE Value, UINT32 Instance,
                            const EFI_GUID* CallerId, const EFI_STATUS_CODE_DATA* Data);
