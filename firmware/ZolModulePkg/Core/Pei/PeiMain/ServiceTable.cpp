// The services table, with the two members that only pass a call on to a PPI of some other module.
#include <Library/BaseMemoryLib.h>
#include <Library/PeiReportStatusCodeLib.h>
#include <Library/PeiServicesLib.h>
#include <Ppi/Reset.h>
#include <Ppi/StatusCode.h>

#include "Pei/BootMode/BootMode.h"
#include "Pei/Dispatcher/Dispatcher.h"
#include "Pei/FwVol/FfsServices.h"
#include "Pei/Hob/Hob.h"
#include "Pei/Memory/MemoryServices.h"
#include "Pei/PeiMain/DefaultPpis.h"
#include "Pei/PeiMain/PeiMain.h"
#include "Pei/Ppi/Ppi.h"

namespace Ostrel {
namespace {

EFI_STATUS FoundationReportStatusCode(EFI_PEI_SERVICES** PeiServices, EFI_STATUS_CODE_TYPE CodeType,
                                      EFI_STATUS_CODE_VALUE Value, UINT32 Instance, const EFI_GUID* CallerId,
                                      const EFI_STATUS_CODE_DATA* Data) {
  if (const auto* Receiver = FindPpi<EFI_PEI_PROGRESS_CODE_PPI>()) {
    return Receiver->ReportStatusCode(PeiServices, CodeType, Value, Instance, CallerId, Data);
  }
  return EFI_NOT_AVAILABLE_YET;
}

EFI_STATUS FoundationResetSystem(EFI_PEI_SERVICES** PeiServices) {
  if (const auto* Reset = FindPpi<EFI_PEI_RESET_PPI>()) {
    return Reset->ResetSystem(PeiServices);
  }
  ReportCode(EFI_ERROR_CODE | EFI_ERROR_MINOR, EFI_SOFTWARE_PEI_CORE | EFI_SW_PS_EC_RESET_NOT_AVAILABLE);
  return EFI_NOT_AVAILABLE_YET;
}

}  // namespace

constinit const EFI_PEI_SERVICES SERVICE_TABLE_TEMPLATE{
    .Hdr = {PEI_SERVICES_SIGNATURE, PEI_SERVICES_REVISION, sizeof(EFI_PEI_SERVICES), 0, 0},
    .InstallPpi = FoundationInstallPpi,
    .ReInstallPpi = FoundationReInstallPpi,
    .LocatePpi = FoundationLocatePpi,
    .NotifyPpi = FoundationNotifyPpi,
    .GetBootMode = FoundationGetBootMode,
    .SetBootMode = FoundationSetBootMode,
    .GetHobList = FoundationGetHobList,
    .CreateHob = PeiCreateHob,
    .FfsFindNextVolume = FoundationFfsFindNextVolume,
    .FfsFindNextFile = FoundationFfsFindNextFile,
    .FfsFindSectionData = FoundationFfsFindSectionData,
    .InstallPeiMemory = PeiInstallPeiMemory,
    .AllocatePages = FoundationAllocatePages,
    .AllocatePool = FoundationAllocatePool,
    .CopyMem = CopyMem,
    .SetMem = SetMem,
    .ReportStatusCode = FoundationReportStatusCode,
    .ResetSystem = FoundationResetSystem,
    .CpuIo = &DEFAULT_CPU_IO,
    .PciCfg = &DEFAULT_PCI_CFG,
    .FfsFindFileByName = FoundationFfsFindFileByName,
    .FfsGetFileInfo = FoundationFfsGetFileInfo,
    .FfsGetVolumeInfo = FoundationFfsGetVolumeInfo,
    .RegisterForShadow = FoundationRegisterForShadow,
};

}  // namespace Ostrel
