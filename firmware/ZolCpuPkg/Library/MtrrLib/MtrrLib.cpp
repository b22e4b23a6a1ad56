// Giving a range a cache type. A variable pair covers an aligned power of two, so a range is either the sum of such
// blocks, or one larger block with uncacheable ones carved out of its end; whichever takes fewer pairs is used.

#include <Library/CpuLib.h>
#include <Library/DebugLib.h>
#include <Library/MathLib.h>

#include <algorithm>

#include "MtrrLib/Registers.h"

namespace {

constexpr UINTN CR4_GLOBAL_PAGES = 1 << 7;

struct RANGE {
  UINT64 Base;
  UINT64 Length;

  UINT64 End() const { return Base + Length; }

  RANGE TakeFront(UINT64 Size) {
    Base += Size;
    Length -= Size;
    return {Base - Size, Size};
  }
};

struct MTRR_CHANGE_STATE {
  UINTN SavedCr4;
  bool InterruptState;
};

// The processor must have no cache line and no translation that was made under the old types.
MTRR_CHANGE_STATE MtrrChangeBegin() {
  const bool InterruptState = InterruptsSaveAndDisable();
  CacheDisable();
  const UINTN SavedCr4 = Cr4Read();
  Cr4Write(SavedCr4 & ~CR4_GLOBAL_PAGES);
  Cr3Reload();
  MsrReplaceBits64(IA32_MTRR_DEF_TYPE, MTRR_FIXED_ENABLE_BIT, MTRR_ENABLE_BIT, 0b00);
  return {SavedCr4, InterruptState};
}

void MtrrChangeEnd(const MTRR_CHANGE_STATE& State) {
  MsrReplaceBits64(IA32_MTRR_DEF_TYPE, MTRR_FIXED_ENABLE_BIT, MTRR_ENABLE_BIT, 0b11);
  Cr3Reload();
  CacheEnable();
  Cr4Write(State.SavedCr4);
  InterruptStateSet(State.InterruptState);
}

// The scope in which range registers may be written.
auto ChangeBracket() {
  return ScopeExit{[State = MtrrChangeBegin()] { MtrrChangeEnd(State); }};
}

// Programs one register, and takes what it covers off the front of Range.
EFI_STATUS FixedMtrrProgram(MTRR_CACHE_TYPE Type, RANGE& Range) {
  const FIXED_MTRR* Register = FixedMtrrHolding(Range.Base);
  if (Register == nullptr || Range.Base % Register->UnitSize != 0) {
    return EFI_UNSUPPORTED;
  }
  UINT64 Value = MsrRead64(Register->Msr);
  for (UINTN Unit = (Range.Base - Register->BaseAddress) / Register->UnitSize;
       Unit < UNITS_PER_FIXED_MTRR && Range.Length != 0; ++Unit) {
    if (Range.Length < Register->UnitSize) {
      return EFI_UNSUPPORTED;
    }
    Value = ReplaceBits64(Value, 8 * Unit, 8 * Unit + 7, Type);
    Range.TakeFront(Register->UnitSize);
  }
  MsrWrite64(Register->Msr, Value);
  return EFI_SUCCESS;
}

void VariableMtrrProgram(UINT32 Msr, RANGE Block, MTRR_CACHE_TYPE Type, UINT64 ValidAddressMask) {
  const auto Change = ChangeBracket();
  MsrWrite64(Msr, (Block.Base & ValidAddressMask) | Type);
  MsrWrite64(MaskMsrOf(Msr), ((0 - Block.Length) & ValidAddressMask) | MTRR_MASK_VALID);
}

void DroppedMtrrsClear(MTRR_SHADOW_TABLE& Shadow) {
  const auto Change = ChangeBracket();
  for (VARIABLE_MTRR_SHADOW& Entry : Shadow) {
    if (Entry.Used && !Entry.Valid) {
      MsrWrite64(Entry.Msr, 0);
      MsrWrite64(MaskMsrOf(Entry.Msr), 0);
      Entry.Used = false;
    }
  }
}

bool Meets(const VARIABLE_MTRR_SHADOW& Entry, RANGE Range) {
  return Entry.Valid && Entry.Base < Range.End() && Range.Base < Entry.Base + Entry.Length;
}

bool ShadowOverlapCheck(RANGE Range, const MTRR_SHADOW_TABLE& Shadow) {
  return std::ranges::any_of(Shadow, [Range](const VARIABLE_MTRR_SHADOW& Entry) { return Meets(Entry, Range); });
}

void ShadowEntryDrop(VARIABLE_MTRR_SHADOW& Entry, UINT32& Used) {
  Entry.Valid = false;
  --Used;
}

bool MayOverlap(UINT64 Type, UINT64 Other) {
  return Type == MTRR_UNCACHEABLE || Other == MTRR_UNCACHEABLE ||
         (Type == MTRR_WRITE_THROUGH && Other == MTRR_WRITE_BACK) ||
         (Type == MTRR_WRITE_BACK && Other == MTRR_WRITE_THROUGH);
}

// Grows Range over the entries of its own type and drops those that it replaces. Range comes back empty when an entry
// covers it already.
EFI_STATUS ShadowRangesMerge(MTRR_CACHE_TYPE Type, RANGE& Range, MTRR_SHADOW_TABLE& Shadow, UINT32& Used,
                             bool& Overwrite) {
  bool Covered = false;
  for (VARIABLE_MTRR_SHADOW& Entry : Shadow) {
    if (!Meets(Entry, Range)) {
      continue;
    }
    const UINT64 UnionBase = std::min(Entry.Base, Range.Base);
    const RANGE Union{UnionBase, std::max(Entry.Base + Entry.Length, Range.End()) - UnionBase};
    if (Entry.Type == Type && Union.Length == Entry.Length) {
      Covered = true;
    } else if (Entry.Type == Type) {
      Range = Union;
      ShadowEntryDrop(Entry, Used);
      Overwrite = true;
    } else if (Entry.Base == Range.Base && Entry.Length == Range.Length) {
      ShadowEntryDrop(Entry, Used);
    } else if (MayOverlap(Type, Entry.Type)) {
      Overwrite = true;
    } else {
      return EFI_ACCESS_DENIED;
    }
  }
  if (Covered) {
    Range.Length = 0;
  }
  return EFI_SUCCESS;
}

UINT64 PowerOfTwoFloor64(UINT64 Value) {
  const auto High = static_cast<UINT32>(RShiftU64(Value, 32));
  return High != 0 ? LShiftU64(PowerOfTwoFloor32(High), 32) : PowerOfTwoFloor32(static_cast<UINT32>(Value));
}

// The block that brings the base of Range to its next larger alignment, or 0 when Range ends before that.
UINT64 AligningBlockSize(RANGE Range) {
  const UINT64 Size = Range.Base == 0 ? 0 : LShiftU64(1, LowestSetBit64(Range.Base));
  return Size <= Range.Length ? Size : 0;
}

UINT64 CarvedOutSize(UINT64 Length) {
  return PowerOfTwoFloor64(2 * Length) - Length;
}

// Counts the pairs that Range takes. True when it is to be a sum of blocks, which also wins a tie.
bool RangeCountAndDirection(RANGE Range, UINT32& Count) {
  for (Count = 0; AligningBlockSize(Range) != 0; ++Count) {
    Range.TakeFront(AligningBlockSize(Range));
  }
  const UINT32 Additive = std::popcount(Range.Length);
  const UINT32 Subtractive = 1 + std::popcount(CarvedOutSize(Range.Length));
  Count += std::min(Additive, Subtractive);
  return Additive <= Subtractive;
}

void ProgramBlocks(RANGE Range, MTRR_CACHE_TYPE Type, bool Positive, UINT64 ValidAddressMask) {
  UINT32 Pair = 0;
  const auto Program = [&](RANGE Block, MTRR_CACHE_TYPE BlockType) {
    while ((MsrRead64(MaskMsrOf(PairBaseMsr(Pair))) & MTRR_MASK_VALID) != 0) {
      ++Pair;
    }
    VariableMtrrProgram(PairBaseMsr(Pair), Block, BlockType, ValidAddressMask);
  };

  while (const UINT64 Size = AligningBlockSize(Range)) {
    Program(Range.TakeFront(Size), Type);
  }
  if (Positive) {
    while (Range.Length != 0) {
      Program(Range.TakeFront(PowerOfTwoFloor64(Range.Length)), Type);
    }
    return;
  }

  RANGE Excess{Range.End(), CarvedOutSize(Range.Length)};
  Program({Range.Base, Range.Length + Excess.Length}, Type);
  while (Excess.Length != 0) {
    const UINT64 Size = PowerOfTwoFloor64(Excess.Length);
    Excess.Length -= Size;
    Program({Excess.End(), Size}, MTRR_UNCACHEABLE);
  }
}

EFI_STATUS SetVariableRange(RANGE Range, MTRR_CACHE_TYPE Type, const MTRR_MASKS& Masks) {
  // The fixed registers win below 1 MiB, so the range may as well start at 0, which takes far fewer pairs.
  if (Range.Base == FIXED_RANGE_END) {
    Range = {0, Range.End()};
  }

  MTRR_SHADOW_TABLE Shadow;
  UINT32 Used = VariableMtrrsToShadow(Masks.ValidBitsMask, Masks.ValidAddressMask, Shadow);
  bool Overwrite = false;
  if (ShadowOverlapCheck(Range, Shadow)) {
    RETURN_IF_ERROR(ShadowRangesMerge(Type, Range, Shadow, Used, Overwrite));
  }
  if (Range.Length == 0 || (!Overwrite && Type == MtrrDefaultTypeGet())) {
    DroppedMtrrsClear(Shadow);
    return EFI_SUCCESS;
  }

  UINT32 Count;
  const bool Positive = RangeCountAndDirection(Range, Count);
  if (Used + Count > FirmwareMtrrCountGet()) {
    return EFI_OUT_OF_RESOURCES;
  }
  DroppedMtrrsClear(Shadow);
  ProgramBlocks(Range, Type, Positive, Masks.ValidAddressMask);
  return EFI_SUCCESS;
}

EFI_STATUS SetRange(RANGE Range, MTRR_CACHE_TYPE Type) {
  if (!MtrrPresent()) {
    return EFI_UNSUPPORTED;
  }
  if (Range.Length == 0) {
    return EFI_INVALID_PARAMETER;
  }
  const MTRR_MASKS Masks = MtrrMasksInit();
  if (((Range.Base | Range.Length) & ~Masks.ValidAddressMask) != 0) {
    return EFI_UNSUPPORTED;
  }
  while (Range.Base < FIXED_RANGE_END && Range.Length != 0) {
    const auto Change = ChangeBracket();
    RETURN_IF_ERROR(FixedMtrrProgram(Type, Range));
  }
  return Range.Length == 0 ? EFI_SUCCESS : SetVariableRange(Range, Type, Masks);
}

}  // namespace

EFI_STATUS MtrrSetMemoryAttribute(UINT64 BaseAddress, UINT64 Length, MTRR_CACHE_TYPE Attribute) {
  DEBUG(ERRLVL_CACHE, "MtrrSetMemoryAttribute() %a:%016lx-%016lx\n", MTRR_TYPE_NAMES[Attribute], BaseAddress, Length);
  const EFI_STATUS Status = SetRange({BaseAddress, Length}, Attribute);
  DEBUG(ERRLVL_CACHE, "  Status = %r\n", Status);
  if (!EFI_ERROR(Status)) {
    MtrrSettingsDump();
  }
  return Status;
}
