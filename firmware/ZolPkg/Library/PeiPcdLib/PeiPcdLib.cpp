// The client side of the PCD PPI.
#include <Library/DebugLib.h>
#include <Library/PeiPcdLib.h>
#include <Library/PeiServicesLib.h>

const PCD_SERVICE_PPI* LocatePcdPpi() {
  const PCD_SERVICE_PPI* Pcd = nullptr;
  ASSERT_EFI_ERROR(LocatePpi(Pcd));
  return Pcd;
}

UINT64 PcdSetUint64(UINTN TokenNumber, UINT64 Value) {
  ASSERT_EFI_ERROR(LocatePcdPpi()->SetU64(TokenNumber, Value));
  return Value;
}
