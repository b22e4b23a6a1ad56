// An x86 processor keeps its instruction cache coherent by itself, which leaves only the arguments to check.

#include <Library/CpuLib.h>
#include <Library/DebugLib.h>

void* CacheInvalidateCodeRange(void* Address, UINTN Length) {
  if (Length != 0) {
    ASSERT(Length - 1 <= MAX_UINTN - AddressOf(Address), "(Length - 1) <= (0xFFFFFFFFFFFFFFFFULL - (UINTN)Address)");
  }
  return Address;
}
