// Checks a range of permanent memory and hands it to the foundation.
#include <Library/DebugLib.h>
#include <Library/PeiResourcePublicationLib.h>
#include <Library/PeiServicesLib.h>

EFI_STATUS PublishPermanentMemory(EFI_PHYSICAL_ADDRESS MemoryBegin, UINT64 MemoryLength) {
  ASSERT(MemoryLength > 0);
  ASSERT(MemoryLength <= (0xFFFFFFFFFFFFFFFFULL - MemoryBegin + 1));
  return ServiceInstallPeiMemory(MemoryBegin, MemoryLength);
}
