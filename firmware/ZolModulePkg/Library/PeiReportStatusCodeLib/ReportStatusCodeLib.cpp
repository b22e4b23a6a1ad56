// Packs a status code with its data and passes it to the PEI services.
#include <Library/BaseMemoryLib.h>
#include <Library/DebugLib.h>
#include <Library/PeiReportStatusCodeLib.h>
#include <Library/PeiServicesTablePointerLib.h>
#include <Library/StatusCodeKinds.h>

EFI_STATUS ReportCode(EFI_STATUS_CODE_TYPE Type, EFI_STATUS_CODE_VALUE Value) {
  return SendStatusCode(Type, Value, 0, &gPeiCallerId, nullptr);
}

EFI_STATUS ReportCodeWithData(EFI_STATUS_CODE_TYPE Type, EFI_STATUS_CODE_VALUE Value, const void* ExtendedData,
                              UINTN ExtendedDataSize) {
  ASSERT(ExtendedData != nullptr);
  ASSERT(ExtendedDataSize != 0);
  return ReportCodeEx(Type, Value, 0, nullptr, nullptr, ExtendedData, ExtendedDataSize);
}

EFI_STATUS ReportCodeEx(EFI_STATUS_CODE_TYPE Type, EFI_STATUS_CODE_VALUE Value, UINT32 Instance,
                        const EFI_GUID* CallerId, const EFI_GUID* DataType, const void* ExtendedData,
                        UINTN ExtendedDataSize) {
  ASSERT(!((ExtendedData == nullptr) && (ExtendedDataSize != 0)));
  ASSERT(!((ExtendedData != nullptr) && (ExtendedDataSize == 0)));
  if (ExtendedDataSize > MAX_STATUS_CODE_DATA_SIZE) {
    DEBUG(ERRLVL_ERROR, "Status code extended data is too large to be reported!\n");
    return EFI_OUT_OF_RESOURCES;
  }

  struct alignas(UINT64) {
    EFI_STATUS_CODE_DATA Header;
    UINT8 Data[MAX_STATUS_CODE_DATA_SIZE];
  } Record;
  Record.Header = {sizeof(Record.Header), static_cast<UINT16>(ExtendedDataSize),
                   DataType != nullptr ? *DataType : EFI_STATUS_CODE_SPECIFIC_DATA_GUID};
  CopyMem(Record.Data, ExtendedData, ExtendedDataSize);
  return SendStatusCode(Type, Value, Instance, CallerId != nullptr ? CallerId : &gPeiCallerId, &Record.Header);
}

EFI_STATUS SendStatusCode(EFI_STATUS_CODE_TYPE Type, EFI_STATUS_CODE_VALUE Value, UINT32 Instance,
                          const EFI_GUID* CallerId, const EFI_STATUS_CODE_DATA* Data) {
  if (!IsStatusCodeEnabled(Type)) {
    return EFI_UNSUPPORTED;
  }
  EFI_PEI_SERVICES** PeiServices = GetServicesPointer();
  const EFI_STATUS Status = (*PeiServices)->ReportStatusCode(PeiServices, Type, Value, Instance, CallerId, Data);
  if (Status != EFI_NOT_AVAILABLE_YET) {
    return Status;
  }
  RETURN_IF_ERROR(StatusHookInit());
  return StatusHookReport(Type, Value, Instance, CallerId, Data);
}
