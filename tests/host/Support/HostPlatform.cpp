#include "Support/HostPlatform.h"

#include <Library/DebugLib.h>
#include <Library/DxePcdLib.h>
#include <Protocol/StatusCode.h>

#include "Runtime/Runtime.h"
#include "Runtime/Variables.h"
#include "Services/Services.h"
#include "Support/Cmos.h"

std::vector<EFI_RESET_TYPE> gResets;
std::function<void()> gOnReset;
std::vector<REPORTED_CODE> gStatusCodes;

namespace {

EFI_STATUS mRefusal = EFI_SUCCESS;
std::u16string mRefusedName;

EFI_STATUS SetVariable(const CHAR16* Name, const EFI_GUID* Vendor, UINT32 Attributes, UINTN Size, const void* Data) {
  if (EFI_ERROR(mRefusal) && (mRefusedName.empty() || mRefusedName == Name)) {
    return mRefusal;
  }
  return Runtime::SetVariable(Name, Vendor, Attributes, Size, Data);
}

void ResetSystem(EFI_RESET_TYPE Type, EFI_STATUS /*Status*/, UINTN /*DataSize*/, const void* /*Data*/) {
  gResets.push_back(Type);
  if (gOnReset) {
    gOnReset();
  }
}

EFI_STATUS RecordStatusCode(EFI_STATUS_CODE_TYPE Type, EFI_STATUS_CODE_VALUE Value, UINT32 /*Instance*/,
                            const EFI_GUID* CallerId, const EFI_STATUS_CODE_DATA* /*Data*/) {
  gStatusCodes.push_back({Type, Value, CallerId != nullptr ? *CallerId : ZERO_GUID});
  return EFI_SUCCESS;
}

constexpr EFI_STATUS_CODE_PROTOCOL STATUS_CODE_RECORDER{RecordStatusCode};
constexpr EFI_TIME START_TIME{2024, 2, 28, 13, 45, 56, 0, 0, EFI_UNSPECIFIED_TIMEZONE};

}  // namespace

void StartHostPlatform() {
  EFI_PHYSICAL_ADDRESS Store = 0;
  ASSERT_EFI_ERROR(gBS->AllocatePages(AllocateAnyPages, EfiRuntimeServicesData,
                                      SizeToPages(Runtime::NON_VOLATILE_STORE_SIZE), &Store));
  ASSERT_EFI_ERROR(Services::InstallPcd(Store));
  ASSERT_EFI_ERROR(Runtime::Install({}));
  ASSERT_EFI_ERROR(Services::InstallCollation());
  ASSERT_EFI_ERROR(Services::InstallSmbios());
  ASSERT_EFI_ERROR(Services::InstallDevicePathToText());
  ASSERT_EFI_ERROR(InstallOnNewHandle(&STATUS_CODE_RECORDER));

  AttachCmos();
  ASSERT_EFI_ERROR(gRT->SetTime(&START_TIME));

  gRT->SetVariable = SetVariable;
  gRT->ResetSystem = ResetSystem;
  TableChecksumUpdate(gRT->Hdr);
}

void RefuseVariableWrites(EFI_STATUS Status, std::u16string Name) {
  mRefusal = Status;
  mRefusedName = std::move(Name);
}

void RestartVariables() {
  PcdTokenSet64(PcdVariableSaveEvent, 0);
  ASSERT_EFI_ERROR(Runtime::OpenVariableStores());
}

void EraseVariables() {
  ClearMem(PointerTo(PcdProtocolGet()->GetU64(PcdReservedVariableStore)), Runtime::NON_VOLATILE_STORE_SIZE);
  RestartVariables();
}
