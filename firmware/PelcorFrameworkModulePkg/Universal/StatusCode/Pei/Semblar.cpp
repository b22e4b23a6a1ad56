// Semblar's entry, and the one member of its PPI.

#include "Pei/Semblar.h"

#include <Library/DebugLib.h>
#include <Library/PeiReportStatusCodeLib.h>
#include <Library/PeiServicesLib.h>
#include <Library/SerialPortLib.h>
#include <Ppi/StatusCode.h>

namespace Semblar {
namespace {

EFI_STATUS ReportStatusCodeDispatch(EFI_PEI_SERVICES** /*PeiServices*/, EFI_STATUS_CODE_TYPE CodeType,
                                    EFI_STATUS_CODE_VALUE Value, UINT32 Instance, const EFI_GUID* CallerId,
                                    const EFI_STATUS_CODE_DATA* Data) {
  if (PcdStatusSerialRoute != 0) {
    SerialStatusCodeWrite(CodeType, Value, Instance, CallerId, Data);
  }
  if (PcdStatusMemoryRoute != 0) {
    MemoryLogAppend(CodeType, Value, Instance);
  }
  if (PcdStatusHookRoute != 0) {
    StatusHookReport(CodeType, Value, Instance, CallerId, Data);
  }
  return EFI_SUCCESS;
}

constexpr EFI_PEI_PROGRESS_CODE_PPI STATUS_CODE_PPI{ReportStatusCodeDispatch};
constexpr EFI_PEI_PPI_DESCRIPTOR STATUS_CODE_DESCRIPTOR{LAST_PPI, &STATUS_CODE_PPI.Guid, &STATUS_CODE_PPI};

}  // namespace

EFI_STATUS StatusCodeModuleEntry(EFI_PEI_FILE_HANDLE /*FileHandle*/, EFI_PEI_SERVICES** /*PeiServices*/) {
  if (PcdStatusSerialRoute != 0) {
    ASSERT_EFI_ERROR(SerialPortSetup());
  }
  if (PcdStatusMemoryRoute != 0) {
    ASSERT_EFI_ERROR(MemoryLogCreate());
  }
  if (PcdStatusHookRoute != 0) {
    ASSERT_EFI_ERROR(StatusHookInit());
  }
  ASSERT_EFI_ERROR(ServiceInstallPpi(&STATUS_CODE_DESCRIPTOR));
  return EFI_SUCCESS;
}

}  // namespace Semblar
