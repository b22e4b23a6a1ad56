// A volume's dispatch list and its a-priori file.
#include "Pei/Dispatcher/DispatchList.h"

#include <Library/ByteReader.h>
#include <Library/DebugLib.h>
#include <Library/FirmwareVolumeLib.h>
#include <Library/PeiServicesLib.h>

#include <algorithm>

#include "Pei/Dispatcher/Dependency.h"

namespace Ostrel {
namespace {

void DispatchableFilesCollect(VOLUME_RECORD& Volume) {
  const EFI_PEI_FIRMWARE_VOLUME_PPI* Ppi = Volume.VolumePpi;
  EFI_PEI_FILE_HANDLE File = nullptr;
  while (Volume.PeimCount < MAX_PEIMS_PER_VOLUME &&
         !EFI_ERROR(Ppi->FindFileByType(Ppi, FFS_SEARCH_DISPATCH, Volume.Handle, &File))) {
    Volume.PeimFiles[Volume.PeimCount++] = File;
  }
  ASSERT(Volume.PeimCount < MAX_PEIMS_PER_VOLUME, "PeimCount < 32U");
}

// Empty when the volume has no a-priori file.
Bytes AprioriNames(const VOLUME_RECORD& Volume) {
  const EFI_PEI_FIRMWARE_VOLUME_PPI* Ppi = Volume.VolumePpi;
  EFI_PEI_FV_HANDLE Handle = Volume.Handle;
  EFI_PEI_FILE_HANDLE File = nullptr;
  const void* Names = nullptr;
  if (EFI_ERROR(Ppi->FindFileByName(Ppi, &PEI_APRIORI_FILE_NAME_GUID, &Handle, &File)) ||
      EFI_ERROR(Ppi->FindSectionByType(Ppi, EFI_SECTION_RAW, File, &Names))) {
    return {};
  }
  return FfsSectionDataAt(Names, EFI_SECTION_RAW);
}

// Moves the file of that name right behind those that have priority already, unless it is one of them.
void PriorityGrant(VOLUME_RECORD& Volume, const EFI_GUID& Name) {
  const std::span Files{Volume.PeimFiles, Volume.PeimCount};
  const auto Named = std::ranges::find_if(Files, [&](EFI_PEI_FILE_HANDLE File) {
    EFI_FV_FILE_INFO Info{};
    return !EFI_ERROR(Volume.VolumePpi->GetFileInfo(Volume.VolumePpi, File, &Info)) && Info.FileName == Name;
  });
  if (Named == Files.end()) {
    return;
  }
  const auto Place = Files.begin() + static_cast<INTN>(Volume.PriorityFileCount);
  if (Named >= Place) {
    const EFI_PEI_FILE_HANDLE File = *Named;
    std::copy_backward(Place, Named, Named + 1);
    *Place = File;
    ++Volume.PriorityFileCount;
  }
}

void EvaluationTrace(EFI_PEI_FILE_HANDLE File) {
  if (EFI_FV_FILE_INFO Info{}; !EFI_ERROR(ServiceGetFileInfo(File, &Info))) {
    DEBUG(ERRLVL_DISPATCH, "Evaluate PEI DEPEX for FFS(%g)\n", &Info.FileName);
  } else {
    DEBUG(ERRLVL_DISPATCH, "Evaluate PEI DEPEX for FFS(Unknown)\n");
  }
}

}  // namespace

void DiscoverVolumePeims(VOLUME_RECORD& Volume) {
  if (Volume.Scanned) {
    return;
  }
  DispatchableFilesCollect(Volume);
  ByteReader Names{AprioriNames(Volume)};
  while (const auto* Name = Names.View<EFI_GUID>()) {
    PriorityGrant(Volume, *Name);
  }
  Volume.Scanned = true;
}

bool PeimDependencySatisfied(const VOLUME_RECORD& Volume, UINTN PeimIndex) {
  const EFI_PEI_FILE_HANDLE File = Volume.PeimFiles[PeimIndex];
  if ((DebugErrorLevelGet() & ERRLVL_DISPATCH) != 0) {
    EvaluationTrace(File);
  }
  if (PeimIndex < Volume.PriorityFileCount) {
    DEBUG(ERRLVL_DISPATCH, "  RESULT = TRUE (Apriori)\n");
    return true;
  }
  const void* Expression = nullptr;
  if (EFI_ERROR(ServiceFindSectionData(EFI_SECTION_PEI_DEPEX, File, &Expression))) {
    DEBUG(ERRLVL_DISPATCH, "  RESULT = TRUE (No DEPEX)\n");
    return true;
  }
  return DepexSectionSatisfied(Expression);
}

}  // namespace Ostrel
