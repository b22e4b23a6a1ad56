// The start of every PEI module.
#include <Library/DebugLib.h>
#include <Library/PeimEntryPoint.h>

void PeiLibraryConstructorsRun() {
  ASSERT_EFI_ERROR(DebugPortLibInit(nullptr, nullptr));
}

EFI_STATUS PeimModuleEntry(EFI_PEIM_ENTRY_POINT Entry, EFI_PEI_FILE_HANDLE FileHandle, EFI_PEI_SERVICES** PeiServices) {
  if (_gPeimRevision != 0) {
    ASSERT((*PeiServices)->Hdr.Revision >= _gPeimRevision);
  }
  PeiLibraryConstructorsRun();
  return Entry(FileHandle, PeiServices);
}
