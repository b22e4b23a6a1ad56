// A module that takes the foundation through its move, and tells on the debug port where things are afterwards.
#include <Library/DebugLib.h>
#include <Library/PeiMemoryAllocationLib.h>
#include <Library/PeiServicesLib.h>
#include <Ppi/DxeIpl.h>

namespace {

constexpr EFI_GUID NOTE_GUID = "6E1F4A52-93B7-4D08-A6C1-2F70D5E8B933"_guid;
constexpr CHAR8 NOTE[] = "left in pool";

EFI_STATUS LoaderEntry(const EFI_DXE_IPL_PPI* This, EFI_PEI_SERVICES** PeiServices,
                       EFI_HOB_HANDOFF_INFO_TABLE* HobList) {
  ASSERT(PeiServices == GetServicesPointer());
  const CHAR8* Note = FindPpi<CHAR8>(NOTE_GUID);
  DEBUG(ERRLVL_INFO, "Probe: stack=%lx instance=%lx hobs=%lx note=%lx service=%lx module=%lx %a.\n",
        __builtin_frame_address(0), PeiServices, HobList, Note, reinterpret_cast<UINTN>((*PeiServices)->LocatePpi),
        This, Note);
  return EFI_SUCCESS;
}

constexpr EFI_DXE_IPL_PPI LOADER{LoaderEntry};
constexpr EFI_PEI_PPI_DESCRIPTOR LOADER_DESCRIPTOR{LAST_PPI, &LOADER.Guid, &LOADER};

}  // namespace

extern "C" EFI_STATUS ProbeEntry(EFI_PEI_FILE_HANDLE File, EFI_PEI_SERVICES** PeiServices) {
  if ((*PeiServices)->RegisterForShadow(File) == EFI_ALREADY_STARTED) {
    return ServiceInstallPpi(&LOADER_DESCRIPTOR);
  }
  const EFI_PEI_PPI_DESCRIPTOR Note{LAST_PPI, &NOTE_GUID, AllocCopiedPool(sizeof(NOTE), NOTE)};
  RETURN_IF_ERROR(ServiceInstallPpi(static_cast<EFI_PEI_PPI_DESCRIPTOR*>(AllocCopiedPool(sizeof(Note), &Note))));
  return ServiceInstallPeiMemory(64_MiB, 16_MiB);
}
