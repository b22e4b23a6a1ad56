// Passes over the volumes' dispatch lists.
#include "Pei/Dispatcher/Dispatcher.h"

#include <Library/DebugLib.h>
#include <Library/PeiReportStatusCodeLib.h>
#include <Library/PerformanceLib.h>

#include "Pei/Dispatcher/DispatchList.h"
#include "Pei/Dispatcher/MemorySwitch.h"
#include "Pei/FwVol/FwVol.h"
#include "Pei/Image/ImageLoad.h"
#include "Pei/Ppi/Ppi.h"
#include "Pei/Security/Security.h"

namespace Ostrel {
namespace {

VOLUME_RECORD& CurrentVolume(FOUNDATION_INSTANCE& Instance) {
  return Instance.Volumes[Instance.Cursor.CurrentVolumeIndex];
}

PeimState& CurrentState(FOUNDATION_INSTANCE& Instance) {
  return CurrentVolume(Instance).DispatchState[Instance.Cursor.CurrentPeimIndex];
}

void CursorSet(FOUNDATION_INSTANCE& Instance, UINTN VolumeIndex, UINTN PeimIndex) {
  Instance.Cursor = {VolumeIndex, PeimIndex, Instance.Volumes[VolumeIndex].PeimFiles[PeimIndex]};
}

void CurrentPeimEnter(FOUNDATION_INSTANCE& Instance, const LOADED_PEIM& Peim) {
  const auto PeimEntryPoint = reinterpret_cast<EFI_PEIM_ENTRY_POINT>(Peim.EntryPoint);
  ASSERT(PeimEntryPoint != nullptr);
  PeimEntryPoint(Instance.Cursor.CurrentPeimFile, &Instance.ServicesPointer);
}

void ProgressReport(EFI_STATUS_CODE_VALUE Operation, EFI_PEI_FILE_HANDLE File) {
  const EFI_DEVICE_HANDLE_EXTENDED_DATA Data{.Handle = File};
  ReportCodeWithData(EFI_PROGRESS_CODE, EFI_SOFTWARE_PEI_CORE | Operation, &Data, sizeof(Data));
}

// Loads the modules that registered for shadow in temporary memory, and runs them again.
void ShadowedPeimsRun(FOUNDATION_INSTANCE& Instance) {
  const DISPATCH_CURSOR Interrupted = Instance.Cursor;
  for (UINTN VolumeIndex = 0; VolumeIndex < Instance.FvCount; ++VolumeIndex) {
    for (UINTN PeimIndex = 0; PeimIndex < Instance.Volumes[VolumeIndex].PeimCount; ++PeimIndex) {
      CursorSet(Instance, VolumeIndex, PeimIndex);
      PeimState& State = CurrentState(Instance);
      if (State != PeimState::RegisteredForShadow) {
        continue;
      }
      if (LOADED_PEIM Peim{}; !EFI_ERROR(LoadPeimImage(Instance.Cursor.CurrentPeimFile, State, Peim))) {
        State = PeimState::RanFromMemory;
        CurrentPeimEnter(Instance, Peim);
      }
      RunDispatchNotifies(Instance);
    }
  }
  Instance.Cursor = Interrupted;
}

// Runs a module or expands a volume file. A file that fails to load or is refused stays undispatched.
LOADED_PEIM CurrentFileStart(FOUNDATION_INSTANCE& Instance) {
  VOLUME_RECORD& Volume = CurrentVolume(Instance);
  const EFI_PEI_FILE_HANDLE File = Instance.Cursor.CurrentPeimFile;
  EFI_FV_FILE_INFO Info{};
  ASSERT_EFI_ERROR(Volume.VolumePpi->GetFileInfo(Volume.VolumePpi, File, &Info));

  LOADED_PEIM Peim{};
  const bool IsVolume = Info.FileType == EFI_FV_FILETYPE_FIRMWARE_VOLUME_IMAGE;
  if (EFI_ERROR(IsVolume ? VolumeImageFileExpand(Volume, File) : LoadPeimImage(File, PeimState::NotDispatched, Peim))) {
    return {};
  }

  PerfMarkStart("PEIM", nullptr, File);
  ProgressReport(EFI_SW_PC_INIT_BEGIN, File);
  if (AuthenticatePeim(Instance, Volume.Handle, File) != EFI_SECURITY_VIOLATION && Peim.AuthenticationState == 0) {
    CurrentState(Instance) = PeimState::Dispatched;
    if (!IsVolume) {
      CurrentPeimEnter(Instance, Peim);
    }
    Instance.PeimRanThisPass = true;
  }
  ProgressReport(EFI_SW_PC_INIT_END, File);
  PerfMarkEnd("PEIM", nullptr, File);
  return Peim;
}

void CurrentFileDispatch(const EFI_SEC_PEI_HAND_OFF& SecCoreData, FOUNDATION_INSTANCE& Instance) {
  if (CurrentState(Instance) != PeimState::NotDispatched) {
    return;
  }
  if (!PeimDependencySatisfied(CurrentVolume(Instance), Instance.Cursor.CurrentPeimIndex)) {
    Instance.PeimsWaiting = true;
    return;
  }

  const LOADED_PEIM Peim = CurrentFileStart(Instance);
  if (Instance.MemoryInstallPending) {
    SwitchToPermanentMemory(SecCoreData, Instance);
  }
  RunDispatchNotifies(Instance);

  // A module that asks for shadowing when it already runs from memory needs no second load.
  if (Instance.LoadsImagesIntoMemory() && CurrentState(Instance) == PeimState::RegisteredForShadow) {
    CurrentPeimEnter(Instance, Peim);
    CurrentState(Instance) = PeimState::RanFromMemory;
    RunDispatchNotifies(Instance);
  }
}

// Begins at the cursor, and leaves it at the start. Volumes that turn up on the way are part of the pass.
void PassRun(const EFI_SEC_PEI_HAND_OFF& SecCoreData, FOUNDATION_INSTANCE& Instance) {
  DISPATCH_CURSOR& Cursor = Instance.Cursor;
  for (; Cursor.CurrentVolumeIndex < Instance.FvCount; Cursor = {Cursor.CurrentVolumeIndex + 1, 0, nullptr}) {
    VOLUME_RECORD* Volume = VolumeRecordByIndex(Instance, Cursor.CurrentVolumeIndex);
    ASSERT(Volume != nullptr, "CoreFvHandle != nullptr");
    if (Volume->VolumePpi == nullptr) {
      continue;
    }
    DiscoverVolumePeims(*Volume);
    for (UINTN PeimIndex = Cursor.CurrentPeimIndex; PeimIndex < Volume->PeimCount; ++PeimIndex) {
      CursorSet(Instance, Cursor.CurrentVolumeIndex, PeimIndex);
      CurrentFileDispatch(SecCoreData, Instance);
    }
  }
  Cursor = {};
}

}  // namespace

void DispatcherDataInit(FOUNDATION_INSTANCE& Instance, const FOUNDATION_INSTANCE* OldInstance,
                        const EFI_SEC_PEI_HAND_OFF& SecCoreData) {
  if (OldInstance == nullptr) {
    VolumeServiceInit(Instance, SecCoreData);
  } else {
    VolumeServiceRebind(Instance);
  }
}

void FoundationDispatcher(const EFI_SEC_PEI_HAND_OFF& SecCoreData, FOUNDATION_INSTANCE& Instance) {
  if (Instance.LoadsImagesIntoMemory()) {
    ShadowedPeimsRun(Instance);
  }
  do {
    if (!Instance.DispatcherResumed) {
      Instance.PeimsWaiting = false;
      Instance.PeimRanThisPass = false;
    }
    Instance.DispatcherResumed = false;
    PassRun(SecCoreData, Instance);
  } while (Instance.PeimsWaiting && Instance.PeimRanThisPass);
}

EFI_STATUS FoundationRegisterForShadow(EFI_PEI_FILE_HANDLE FileHandle) {
  FOUNDATION_INSTANCE& Instance = CurrentInstance();
  if (FileHandle == nullptr || FileHandle != Instance.Cursor.CurrentPeimFile) {
    return EFI_NOT_FOUND;
  }
  if (CurrentState(Instance) > PeimState::Dispatched) {
    return EFI_ALREADY_STARTED;
  }
  CurrentState(Instance) = PeimState::RegisteredForShadow;
  return EFI_SUCCESS;
}

}  // namespace Ostrel
