// This platform has no route of its own for status codes.
#include <Library/PeiReportStatusCodeLib.h>

EFI_STATUS StatusHookInit() {
  return EFI_SUCCESS;
}

EFI_STATUS StatusHookReport(EFI_STATUS_CODE_TYPE /*Type*/, EFI_STATUS_CODE_VALUE /*Value*/, UINT32 /*Instance*/,
                            const EFI_GUID* /*CallerId*/, const EFI_STATUS_CODE_DATA* /*Data*/) {
  return EFI_SUCCESS;
}
