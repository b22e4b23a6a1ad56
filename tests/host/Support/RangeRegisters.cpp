#include "Support/RangeRegisters.h"

#include <algorithm>

#include "Host/Machine.h"

using Host::gMachine;

namespace {

constexpr UINT32 PAIR_COUNT = 8;

UINT64 PairBase(UINT32 Pair) {
  return gMachine.Msrs[0x200 + 2 * Pair];
}
UINT64 PairMask(UINT32 Pair) {
  return gMachine.Msrs[0x201 + 2 * Pair];
}
bool IsProgrammed(UINT32 Pair) {
  return (PairMask(Pair) & 0x800) != 0;
}

UINT8 FixedType(UINT32 FirstMsr, UINT64 Unit) {
  return gMachine.Msrs[FirstMsr + Unit / 8] >> Unit % 8 * 8;
}

}  // namespace

void EquipRangeRegisters() {
  gMachine.Cpuid[1].Edx = 1 << 12;
  gMachine.Cpuid[0x8000'0000].Eax = 0x8000'0008;
  gMachine.Cpuid[0x8000'0008].Eax = 40;
  gMachine.Msrs = {{0xFE, 0x100 | PAIR_COUNT}};
}

UINT32 ProcessorCacheTypeAt(UINT64 Address) {
  if ((gMachine.Msrs[0x2FF] & 0xC00) != 0xC00) {
    return 0;
  }
  if (Address < 1_MiB) {
    return Address < 0x80000   ? FixedType(0x250, Address / 64_KiB)
           : Address < 0xC0000 ? FixedType(0x258, (Address - 0x80000) / 16_KiB)
                               : FixedType(0x268, (Address - 0xC0000) / 4_KiB);
  }
  // Of the types that may overlap, the lowest number wins.
  UINT32 Type = MAX_UINT32;
  for (UINT32 Pair = 0; Pair < PAIR_COUNT; ++Pair) {
    if (IsProgrammed(Pair) && ((Address ^ PairBase(Pair)) & PairMask(Pair) & ~0xFFFULL) == 0) {
      Type = std::min<UINT32>(Type, PairBase(Pair) & 0xFF);
    }
  }
  return Type == MAX_UINT32 ? 0 : Type;
}

UINTN ProgrammedPairCount() {
  UINTN Count = 0;
  for (UINT32 Pair = 0; Pair < PAIR_COUNT; ++Pair) {
    Count += IsProgrammed(Pair) ? 1 : 0;
  }
  return Count;
}
