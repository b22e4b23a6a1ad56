// Status codes, through the status-code protocol.
#include <Library/DriverEntryPoint.h>
#include <Library/DxeStatusCodeLib.h>
#include <Library/ProtocolLib.h>

namespace {

EFI_STATUS_CODE_PROTOCOL* StatusCodeProtocolCache;

}  // namespace

EFI_STATUS_CODE_PROTOCOL* StatusCodeProtocolGet() {
  if (StatusCodeProtocolCache == nullptr && gBS != nullptr && gBS->LocateProtocol != nullptr) {
    StatusCodeProtocolCache = LocateProtocol<EFI_STATUS_CODE_PROTOCOL>();
  }
  return StatusCodeProtocolCache;
}

EFI_STATUS StatusCodeReportWorker(EFI_STATUS_CODE_TYPE Type, EFI_STATUS_CODE_VALUE Value, UINT32 Instance,
                                  const EFI_GUID* CallerId, const EFI_STATUS_CODE_DATA* Data) {
  const EFI_STATUS_CODE_PROTOCOL* Listener = IsStatusCodeEnabled(Type) ? StatusCodeProtocolGet() : nullptr;
  return Listener != nullptr ? Listener->ReportStatusCode(Type, Value, Instance, CallerId, Data) : EFI_UNSUPPORTED;
}

EFI_STATUS StatusCodeReport(EFI_STATUS_CODE_TYPE Type, EFI_STATUS_CODE_VALUE Value) {
  return StatusCodeReportWorker(Type, Value, 0, gDriverImage != nullptr ? &gDriverImage->CallerId : nullptr, nullptr);
}
