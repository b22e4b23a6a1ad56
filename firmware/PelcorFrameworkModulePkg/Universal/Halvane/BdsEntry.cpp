// The BDS architectural protocol, through which the DXE core hands the machine over once all drivers have run.

#include "Halvane/BdsEntry.h"

#include <Library/DxeHobLib.h>
#include <Library/DxePcdLib.h>
#include <Library/DxeStatusCodeLib.h>
#include <Library/FwCfgLib.h>
#include <Library/GenericBdsLib/Boot.h>
#include <Library/GenericBdsLib/Console.h>
#include <Library/GenericBdsLib/Enumerate.h>
#include <Library/HiiServicesLib.h>
#include <Library/PerformanceLib.h>
#include <Library/PlatformBdsLib.h>
#include <Library/TimerLib.h>
#include <Library/UefiLib.h>
#include <Protocol/Bds.h>

#include "Halvane/BootSequence.h"
#include "Halvane/Capsules.h"
#include "Halvane/FrontPage.h"
#include "Halvane/Hotkey.h"
#include "Halvane/Language.h"
#include "Halvane/MemoryTest.h"
#include "Halvane/String.h"

namespace Halvane {
namespace {

constexpr EFI_STATUS_CODE_VALUE PROGRESS_BDS_ENTRY = EFI_SOFTWARE_DXE_BS_DRIVER | 0x1005;

constexpr UINT64 SUPPORTED_OS_INDICATIONS = EFI_OS_INDICATIONS_BOOT_TO_FW_UI;

void DropInvalidConsoleVariable(const CHAR16* Name) {
  // The reader deletes what it cannot use.
  ReadConsoleVariable(Name);
}

// A value that is too long to be read stays, since it is never acted on.
void DropMalformedOsIndications() {
  UINT64 Requests = 0;
  UINTN Size = sizeof(Requests);
  UINT32 Attributes = 0;
  if (EFI_ERROR(gRT->GetVariable(OS_INDICATIONS_VARIABLE, &EFI_GLOBAL_VARIABLE_GUID, &Attributes, &Size, &Requests))) {
    return;
  }
  if (Size != sizeof(Requests) || (Requests & ~SUPPORTED_OS_INDICATIONS) != 0 || Attributes != VARIABLE_NV_BS_RT) {
    DEBUG(ERRLVL_ERROR, "Unformalized OsIndications variable exists. Delete it\n");
    VariableDelete(OS_INDICATIONS_VARIABLE);
  }
}

// The service behind the setting may act on the write, although the value stays the same.
void RewriteDynamicToken2() {
  if (const UINT16 Value = PcdTokenGet16(PcdPlatformToken2); Value != 0) {
    PcdTokenSet16(PcdPlatformToken2, Value);
  }
}

[[noreturn]] void BdsMainEntry(EFI_BDS_ARCH_PROTOCOL* /*This*/) {
  PerfMarkEnd("DXE");
  PerfMarkStart("BDS");

  // It reaches only the keyboards that come after it, so it is first.
  StartHotkeyService();
  PublishFirmwareVendor();
  NormalizeGlobalVariables();
  StatusCodeReport(EFI_PROGRESS_CODE, PROGRESS_BDS_ENTRY);

  PerfMarkStart("PlatformBds", "BDS");
  PlatformBdsInit();
  RewriteDynamicToken2();
  RegisterBdsStrings();
  InitLanguageVariables(/*LangCodesSettingRequired=*/true);
  BuildFrontPage(/*InitHiiData=*/true);

  LIST_NODE DriverOptions = EmptyList(DriverOptions);
  BdsLibLoadOptionsFromOrder(DriverOptions, DRIVER_ORDER_VARIABLE);
  BdsLibStartDriverOptions(DriverOptions);
  RememberBootNext();

  LIST_NODE BootOptions = EmptyList(BootOptions);
  PlatformBdsPolicyBehavior(DriverOptions, BootOptions, ProcessCapsuleHobs, RunMemoryTest, EnterSetupMenus);
  PerfMarkEnd("PlatformBds", "BDS");

  RunBootSequence();
}

EFI_STATUS InstallBdsArchProtocol(EFI_HANDLE /*ImageHandle*/, EFI_SYSTEM_TABLE* /*SystemTable*/) {
  static constexpr EFI_BDS_ARCH_PROTOCOL PROTOCOL{.Entry = BdsMainEntry};
  const EFI_STATUS Status = InstallOnNewHandle(&PROTOCOL);
  ASSERT_EFI_ERROR(Status);
  return Status;
}

constexpr EFI_IMAGE_ENTRY_POINT CONSTRUCTORS[] = {
    DebugPortLibInit, BootServicesTableInit, RuntimeServicesTableInit, UefiLibInit,
    HiiServicesInit,  AcpiTimerInit,         DxeServicesTableInit,     HobListInit,
    FwCfgLibInit,     BootLibConstructor,
};

}  // namespace

constinit const DRIVER_IMAGE gHalvaneImage{
    .CallerId = "FC5C7020-1A48-4198-9BE2-EAD5ABC8CF2F"_guid,
    .Constructors = CONSTRUCTORS,
    .Entry = InstallBdsArchProtocol,
};

void PublishFirmwareVendor() {
  gST->FirmwareVendor = static_cast<CHAR16*>(PoolAllocateRuntimeCopy(sizeof(PcdVendorName), PcdVendorName));
  ASSERT(gST->FirmwareVendor != nullptr);
  gST->FirmwareRevision = PcdVendorRevision;
  TableChecksumUpdate(gST->Hdr);
}

void NormalizeGlobalVariables() {
  for (const CHAR16* Name : {CON_IN_VARIABLE, CON_OUT_VARIABLE, ERR_OUT_VARIABLE}) {
    DropInvalidConsoleVariable(Name);
  }
  GlobalVariableWrite(OS_INDICATIONS_SUPPORTED_VARIABLE, VARIABLE_BS_RT, BytesOf(SUPPORTED_OS_INDICATIONS));
  DropMalformedOsIndications();
}

}  // namespace Halvane
