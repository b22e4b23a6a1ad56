// The three runs of the foundation, from the reset code's call to the DXE loader's.
#include "Pei/PeiMain/PeiMain.h"

#include <Library/DebugLib.h>
#include <Library/Hardware.h>
#include <Library/PeiReportStatusCodeLib.h>
#include <Library/PeiServicesLib.h>
#include <Library/PeimEntryPoint.h>
#include <Library/PerformanceLib.h>
#include <Ppi/DxeIpl.h>
#include <Ppi/MemoryDiscovered.h>

#include "Pei/Dispatcher/Dispatcher.h"
#include "Pei/FwVol/SectionSearch.h"
#include "Pei/Hob/Hob.h"
#include "Pei/Image/FixedAddress.h"
#include "Pei/Image/ImageLoad.h"
#include "Pei/Memory/MemoryServices.h"
#include "Pei/Ppi/Ppi.h"
#include "Pei/Security/Security.h"

constinit const EFI_GUID gPeiCallerId = "52C05B14-0B98-496C-BC3B-04B50211D680"_guid;

namespace Ostrel {
namespace {

constexpr UINT64 TIME_OF_RESET = 1;
constexpr EFI_PEI_PPI_DESCRIPTOR MEMORY_INSTALLED{LAST_PPI, &EFI_PEI_PERMANENT_MEMORY_INSTALLED_PPI::Guid, nullptr};

// From here on, every module reaches this instance.
void ServicesPublish(FOUNDATION_INSTANCE& Instance) {
  Instance.ServicesPointer = &Instance.ServiceTable;
  PeiLibraryConstructorsRun();
  SetServicesPointer(&Instance.ServicesPointer);
}

void ServicesInit(FOUNDATION_INSTANCE& Instance, const EFI_SEC_PEI_HAND_OFF& SecCoreData,
                  const FOUNDATION_INSTANCE* OldInstance) {
  ServicesPublish(Instance);
  MemoryServicesInit(Instance, SecCoreData, OldInstance);
  PpiServicesInit(Instance, OldInstance);
  if (OldInstance == nullptr) {
    if (IsPerfMeasureEnabled()) {
      PerfMeasureStart(nullptr, "SEC", nullptr, TIME_OF_RESET);
    }
    PerfMarkEnd("SEC");
    PerfMarkStart("PEI");
    PerfMarkStart("PreMem");
  } else {
    PerfMarkEnd("PreMem");
    PerfMarkStart("PostMem");
  }
  SecurityServicesInit(OldInstance);
  DispatcherDataInit(Instance, OldInstance, SecCoreData);
  ImageServicesInit(Instance, OldInstance);
}

void StartInTemporaryMemory(FOUNDATION_INSTANCE& Instance, const EFI_SEC_PEI_HAND_OFF& SecCoreData,
                            const EFI_PEI_PPI_DESCRIPTOR* PpiList) {
  Instance.Signature = FOUNDATION_INSTANCE::SIGNATURE;
  Instance.ServiceTable = SERVICE_TABLE_TEMPLATE;
  ServicesInit(Instance, SecCoreData, nullptr);
  ReportCode(EFI_PROGRESS_CODE, EFI_SOFTWARE_PEI_CORE | EFI_SW_PC_INIT);
  if (PpiList != nullptr) {
    ASSERT_EFI_ERROR(ServiceInstallPpi(PpiList));
  }
}

// The migration copied the instance and the heap as they were, so what pointed into them still points at the originals.
void RebaseAfterMove(FOUNDATION_INSTANCE& Instance, const EFI_SEC_PEI_HAND_OFF& SecCoreData) {
  ServicesPublish(Instance);
  RebaseHobList(Instance);
  RebasePpiPointers(SecCoreData, Instance);
  ForgetTemporarySections(Instance.SectionCache, SecCoreData);
  Instance.PeiMemoryInstalled = true;
  Instance.DispatcherResumed = true;
  if (UsesFixedAddresses(Instance)) {
    FixedPageBitmapCreate(Instance);
  }
}

FOUNDATION_MAIN ReloadFoundationImage(FOUNDATION_INSTANCE& Instance) {
  const VOLUME_RECORD& BootVolume = Instance.Volumes[0];
  EFI_PEI_FILE_HANDLE File = nullptr;
  ASSERT_EFI_ERROR(
      BootVolume.VolumePpi->FindFileByType(BootVolume.VolumePpi, EFI_FV_FILETYPE_PEI_CORE, BootVolume.Handle, &File));

  LOADED_PEIM Loaded{};
  ASSERT_EFI_ERROR(LoadPeimImage(File, PeimState::RegisteredForShadow, Loaded));
  const UINTN Distance = reinterpret_cast<UINTN>(FoundationMain) - reinterpret_cast<UINTN>(FoundationModuleEntry);
  return reinterpret_cast<FOUNDATION_MAIN>(Loaded.EntryPoint + Distance);
}

void ContinueInReloadedImage(FOUNDATION_INSTANCE& Instance, const EFI_SEC_PEI_HAND_OFF& SecCoreData,
                             const FOUNDATION_INSTANCE& OldInstance) {
  Instance = OldInstance;
  Instance.ServiceTable = SERVICE_TABLE_TEMPLATE;
  Instance.ServiceTable.CpuIo = OldInstance.ServiceTable.CpuIo;
  Instance.ServiceTable.PciCfg = OldInstance.ServiceTable.PciCfg;
  ServicesInit(Instance, SecCoreData, &OldInstance);

  PerfMarkStart("DisMem");
  ServiceInstallPpi(&MEMORY_INSTALLED);
  RunDispatchNotifies(Instance);
  PerfMarkEnd("DisMem");
}

void DriverPhaseEnter(FOUNDATION_INSTANCE& Instance) {
  ASSERT(Instance.PeiMemoryInstalled, "PrivateData.PeiMemoryInstalled == true");
  PerfMarkEnd("PostMem");

  const EFI_DXE_IPL_PPI* Loader = nullptr;
  ASSERT_EFI_ERROR(LocatePpi(Loader));
  DEBUG(ERRLVL_INFO, "DXE IPL Entry\n");
  ASSERT_EFI_ERROR(Loader->Entry(Loader, &Instance.ServicesPointer, Instance.HobListHead));
  CpuSpinForever();
}

}  // namespace

void FoundationModuleEntry(const EFI_SEC_PEI_HAND_OFF* SecCoreData, const EFI_PEI_PPI_DESCRIPTOR* PpiList) {
  FoundationMain(SecCoreData, PpiList, nullptr);
  FoundationHalt();
}

void FoundationMain(const EFI_SEC_PEI_HAND_OFF* SecCoreData, const EFI_PEI_PPI_DESCRIPTOR* PpiList,
                    FOUNDATION_INSTANCE* OldInstance) {
  if (OldInstance != nullptr && OldInstance->ReloadedMain == nullptr) {
    RebaseAfterMove(*OldInstance, *SecCoreData);
    OldInstance->ReloadedMain = ReloadFoundationImage(*OldInstance);
    OldInstance->ReloadedMain(SecCoreData, PpiList, OldInstance);
    FoundationHalt();
  }

  FOUNDATION_INSTANCE Instance{};
  if (OldInstance == nullptr) {
    StartInTemporaryMemory(Instance, *SecCoreData, PpiList);
  } else {
    ContinueInReloadedImage(Instance, *SecCoreData, *OldInstance);
  }
  FoundationDispatcher(*SecCoreData, Instance);
  DriverPhaseEnter(Instance);
}

void FoundationHalt() {
  ASSERT(false);
  while (true) {
    CpuSpinForever();
  }
}

}  // namespace Ostrel
