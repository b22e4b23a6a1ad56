// The services pointer slot. The reset code leaves it writable.
#include <Library/CpuLib.h>
#include <Library/DebugLib.h>
#include <Library/PeiServicesTablePointerLib.h>

namespace {

EFI_PEI_SERVICES**& Slot() {
  X86_TABLE_REGISTER Idtr{};
  X86ReadIdtr(&Idtr);
  return PointerTo<EFI_PEI_SERVICES**>(Idtr.Base)[-1];
}

}  // namespace

EFI_PEI_SERVICES** GetServicesPointer() {
  EFI_PEI_SERVICES** PeiServices = Slot();
  ASSERT(PeiServices != nullptr);
  return PeiServices;
}

void SetServicesPointer(EFI_PEI_SERVICES** PeiServicesTablePointer) {
  ASSERT(PeiServicesTablePointer != nullptr);
  Slot() = PeiServicesTablePointer;
}
