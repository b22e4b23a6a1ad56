// The debug listing of the range registers.

#include <Library/DebugLib.h>

#include <algorithm>

#include "MtrrLib/Registers.h"

namespace {

// Prints a line for each run of addresses that have the same type.
class RunPrinter {
 public:
  void From(UINT64 Address, UINT64 RawType) {
    const UINT64 Type = std::min<UINT64>(RawType, MTRR_TYPE_NONE);
    if (Type == Previous) {
      return;
    }
    if (Previous != MTRR_TYPE_NONE) {
      DEBUG(ERRLVL_CACHE, "%016lx\n", Address - 1);
    }
    DEBUG(ERRLVL_CACHE, "%a:%016lx-", MTRR_TYPE_NAMES[Type], Address);
    Previous = Type;
  }

 private:
  UINT64 Previous = MTRR_TYPE_NONE;
};

void PrintRegisters(const MTRR_REGISTER_SNAPSHOT& Snapshot, std::span<const MTRR_VARIABLE_PAIR> Pairs) {
  DEBUG(ERRLVL_CACHE, "MTRR Default Type: %016lx\n", Snapshot.DefaultType);
  for (UINTN Row = 0; Row < FIXED_MTRR_COUNT; ++Row) {
    DEBUG(ERRLVL_CACHE, "Fixed MTRR[%02d]   : %016lx\n", Row, Snapshot.Fixed[Row]);
  }
  for (UINTN Pair = 0; Pair < Pairs.size(); ++Pair) {
    DEBUG(ERRLVL_CACHE, "Variable MTRR[%02d]: Base=%016lx Mask=%016lx\n", Pair, Pairs[Pair].Base, Pairs[Pair].Mask);
  }
}

void PrintFixedRanges(const MTRR_FIXED_SETTINGS& Fixed) {
  RunPrinter Runs;
  for (UINTN Row = 0; Row < FIXED_MTRR_COUNT; ++Row) {
    for (UINTN Unit = 0; Unit < UNITS_PER_FIXED_MTRR; ++Unit) {
      Runs.From(FIXED_MTRR_TABLE[Row].BaseAddress + Unit * FIXED_MTRR_TABLE[Row].UnitSize,
                TypeOfUnit(Fixed[Row], Unit));
    }
  }
  DEBUG(ERRLVL_CACHE, "%016lx\n", FIXED_RANGE_END - 1);
}

// Steps from one edge of a pair to the next, and stops behind the first stretch that no pair covers.
void PrintVariableRanges(std::span<const MTRR_VARIABLE_PAIR> Pairs) {
  const MTRR_MASKS Masks = MtrrMasksInit();
  RunPrinter Runs;
  UINT64 Address = FIXED_RANGE_END;
  for (bool Covered = true; Covered;) {
    Runs.From(Address, MtrrCacheTypeAt(Address));
    Covered = false;
    UINT64 NextEdge = Masks.ValidBitsMask + 1;
    for (const MTRR_VARIABLE_PAIR& Pair : Pairs) {
      const UINT64 Start = Pair.Base & Masks.ValidAddressMask;
      const UINT64 End = Start + Masks.LengthOf(Pair.Mask);
      if ((Pair.Mask & MTRR_MASK_VALID) != 0 && Address < End) {
        Covered = Covered || Start <= Address;
        NextEdge = std::min(NextEdge, Start > Address ? Start : End);
      }
    }
    Address = NextEdge;
  }
  DEBUG(ERRLVL_CACHE, "%016lx\n\n", Address - 1);
}

}  // namespace

void MtrrSettingsDump() {
  if (!IsDebugCodeEnabled() || !MtrrPresent()) {
    return;
  }
  DEBUG(ERRLVL_CACHE, "MTRR Settings\n=============\n");
  MTRR_REGISTER_SNAPSHOT Snapshot;
  const auto Pairs = std::span{AllMtrrsRead(&Snapshot)->Variable}.first(VariableMtrrCountGet());
  PrintRegisters(Snapshot, Pairs);

  DEBUG(ERRLVL_CACHE, "\nMTRR Ranges\n====================================\n");
  PrintFixedRanges(Snapshot.Fixed);
  PrintVariableRanges(Pairs);
}
