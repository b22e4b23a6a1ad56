// What the processor has, and what its range registers say now.

#include <Library/CpuLib.h>
#include <Library/DebugLib.h>
#include <Library/MathLib.h>

#include "MtrrLib/Registers.h"

namespace {

constexpr UINT32 CPUID_FEATURES = 1;
constexpr UINT32 CPUID_HIGHEST_EXTENDED_LEAF = 0x8000'0000;
constexpr UINT32 CPUID_ADDRESS_SIZES = 0x8000'0008;
constexpr UINT32 FEATURE_MTRR = 1 << 12;
constexpr UINT64 CAPABILITY_FIXED = 1 << 8;
constexpr UINT32 ASSUMED_ADDRESS_WIDTH = 36;
constexpr UINT32 SPARE_PAIR_COUNT = 2;

UINT32 PairCountOf(UINT64 Capabilities) {
  return ExtractBits64(Capabilities, 0, 7);
}

UINT32 PhysicalAddressWidth() {
  UINT32 Eax;
  CpuidExecute(CPUID_HIGHEST_EXTENDED_LEAF, &Eax, nullptr, nullptr, nullptr);
  if (Eax < CPUID_ADDRESS_SIZES) {
    return ASSUMED_ADDRESS_WIDTH;
  }
  CpuidExecute(CPUID_ADDRESS_SIZES, &Eax, nullptr, nullptr, nullptr);
  return ExtractBits32(Eax, 0, 7);
}

MTRR_CACHE_TYPE CacheTypeOfMtrrType(UINT64 Type) {
  const bool Defined = Type == MTRR_WRITE_COMBINING || (Type >= MTRR_WRITE_THROUGH && Type <= MTRR_WRITE_BACK);
  return Defined ? static_cast<MTRR_CACHE_TYPE>(Type) : MTRR_UNCACHEABLE;
}

// The processor's rule for overlapping pairs. It leaves the other combinations undefined.
UINT64 MtrrTypesCombine(UINT64 Current, UINT64 New) {
  if (Current == MTRR_TYPE_NONE || New == MTRR_TYPE_NONE) {
    return Current == MTRR_TYPE_NONE ? New : Current;
  }
  if (Current == MTRR_UNCACHEABLE || New == MTRR_UNCACHEABLE) {
    return MTRR_UNCACHEABLE;
  }
  if (Current == New) {
    return Current;
  }
  const auto IsThroughOrBack = [](UINT64 Type) { return Type == MTRR_WRITE_THROUGH || Type == MTRR_WRITE_BACK; };
  return IsThroughOrBack(Current) && IsThroughOrBack(New) ? MTRR_WRITE_THROUGH : MTRR_TYPE_NONE;
}

UINT64 VariableTypeAt(UINT64 Address) {
  const MTRR_MASKS Masks = MtrrMasksInit();
  MTRR_SHADOW_TABLE Shadow;
  const UINT32 Used = VariableMtrrsToShadow(Masks.ValidBitsMask, Masks.ValidAddressMask, Shadow);
  UINT64 Type = MTRR_TYPE_NONE;
  for (const VARIABLE_MTRR_SHADOW& Range : std::span{Shadow}.first(Used)) {
    if (Address >= Range.Base && Address - Range.Base < Range.Length) {
      Type = MtrrTypesCombine(Type, Range.Type);
    }
  }
  return Type;
}

}  // namespace

bool MtrrPresent() {
  UINT32 Features;
  CpuidExecute(CPUID_FEATURES, nullptr, nullptr, nullptr, &Features);
  if ((Features & FEATURE_MTRR) == 0) {
    return false;
  }
  const UINT64 Capabilities = MsrRead64(IA32_MTRRCAP);
  return PairCountOf(Capabilities) != 0 && (Capabilities & CAPABILITY_FIXED) != 0;
}

UINT32 VariableMtrrCountGet() {
  const UINT32 VariableMtrrCount = MtrrPresent() ? PairCountOf(MsrRead64(IA32_MTRRCAP)) : 0;
  ASSERT(VariableMtrrCount <= MAX_VARIABLE_MTRR_COUNT, "VariableMtrrCount <= 32");
  return VariableMtrrCount;
}

UINT32 FirmwareMtrrCountGet() {
  const UINT32 Count = VariableMtrrCountGet();
  return Count > SPARE_PAIR_COUNT ? Count - SPARE_PAIR_COUNT : 0;
}

MTRR_CACHE_TYPE MtrrDefaultTypeGet() {
  return MtrrPresent() ? static_cast<MTRR_CACHE_TYPE>(ExtractBits64(MsrRead64(IA32_MTRR_DEF_TYPE), 0, 2))
                       : MTRR_UNCACHEABLE;
}

MTRR_MASKS MtrrMasksInit() {
  const UINT64 ValidBitsMask = LShiftU64(1, PhysicalAddressWidth()) - 1;
  return {ValidBitsMask, AlignDown(ValidBitsMask, EFI_PAGE_SIZE)};
}

const FIXED_MTRR* FixedMtrrHolding(UINT64 Address) {
  for (const FIXED_MTRR& Register : FIXED_MTRR_TABLE) {
    if (Address < Register.BaseAddress + UNITS_PER_FIXED_MTRR * Register.UnitSize) {
      return &Register;
    }
  }
  return nullptr;
}

UINT32 VariableMtrrsToShadow(UINT64 ValidBitsMask, UINT64 ValidAddressMask, MTRR_SHADOW_TABLE& Shadow) {
  Shadow = {};
  const UINT32 PairCount = VariableMtrrCountGet();
  const UINT32 Share = FirmwareMtrrCountGet();
  UINT32 Used = 0;
  for (UINT32 Pair = 0; Pair < PairCount && Used < Share; ++Pair) {
    const UINT32 Msr = PairBaseMsr(Pair);
    if (const UINT64 Mask = MsrRead64(MaskMsrOf(Msr)); (Mask & MTRR_MASK_VALID) != 0) {
      const UINT64 Base = MsrRead64(Msr);
      Shadow[Used++] = {
          .Base = Base & ValidAddressMask,
          .Length = MTRR_MASKS{ValidBitsMask, ValidAddressMask}.LengthOf(Mask),
          .Type = ExtractBits64(Base, 0, 7),
          .Msr = Msr,
          .Valid = true,
          .Used = true,
      };
    }
  }
  return Used;
}

MTRR_CACHE_TYPE MtrrCacheTypeAt(UINT64 Address) {
  const UINT64 Control = MtrrPresent() ? MsrRead64(IA32_MTRR_DEF_TYPE) : 0;
  if ((Control >> MTRR_ENABLE_BIT & 1) == 0) {
    return MTRR_UNCACHEABLE;
  }
  const FIXED_MTRR* Fixed = FixedMtrrHolding(Address);
  if (Fixed != nullptr && (Control >> MTRR_FIXED_ENABLE_BIT & 1) != 0) {
    return CacheTypeOfMtrrType(TypeOfUnit(MsrRead64(Fixed->Msr), (Address - Fixed->BaseAddress) / Fixed->UnitSize));
  }
  return CacheTypeOfMtrrType(VariableTypeAt(Address));
}

MTRR_FIXED_SETTINGS* FixedMtrrsRead(MTRR_FIXED_SETTINGS* Fixed) {
  if (MtrrPresent()) {
    for (UINTN Row = 0; Row < FIXED_MTRR_COUNT; ++Row) {
      (*Fixed)[Row] = MsrRead64(FIXED_MTRR_TABLE[Row].Msr);
    }
  }
  return Fixed;
}

MTRR_VARIABLE_SETTINGS* VariableMtrrsRead(MTRR_VARIABLE_SETTINGS* Variable) {
  const UINT32 PairCount = VariableMtrrCountGet();
  for (UINT32 Pair = 0; Pair < PairCount; ++Pair) {
    (*Variable)[Pair] = {MsrRead64(PairBaseMsr(Pair)), MsrRead64(MaskMsrOf(PairBaseMsr(Pair)))};
  }
  return Variable;
}

MTRR_REGISTER_SNAPSHOT* AllMtrrsRead(MTRR_REGISTER_SNAPSHOT* Snapshot) {
  if (MtrrPresent()) {
    FixedMtrrsRead(&Snapshot->Fixed);
    VariableMtrrsRead(&Snapshot->Variable);
    Snapshot->DefaultType = MsrRead64(IA32_MTRR_DEF_TYPE);
  }
  return Snapshot;
}
