// The layout of the range registers.
#pragma once

#include <Library/MtrrLib.h>

inline constexpr UINT32 IA32_MTRRCAP = 0x0FE;
inline constexpr UINT32 IA32_MTRR_PHYSBASE0 = 0x200;
inline constexpr UINT32 IA32_MTRR_PHYSMASK0 = 0x201;
inline constexpr UINT32 IA32_MTRR_FIX64K_00000 = 0x250;
inline constexpr UINT32 IA32_MTRR_FIX16K_80000 = 0x258;
inline constexpr UINT32 IA32_MTRR_FIX16K_A0000 = 0x259;
inline constexpr UINT32 IA32_MTRR_FIX4K_C0000 = 0x268;
inline constexpr UINT32 IA32_MTRR_FIX4K_C8000 = 0x269;
inline constexpr UINT32 IA32_MTRR_FIX4K_D0000 = 0x26A;
inline constexpr UINT32 IA32_MTRR_FIX4K_D8000 = 0x26B;
inline constexpr UINT32 IA32_MTRR_FIX4K_E0000 = 0x26C;
inline constexpr UINT32 IA32_MTRR_FIX4K_E8000 = 0x26D;
inline constexpr UINT32 IA32_MTRR_FIX4K_F0000 = 0x26E;
inline constexpr UINT32 IA32_MTRR_FIX4K_F8000 = 0x26F;
inline constexpr UINT32 IA32_MTRR_DEF_TYPE = 0x2FF;

// The two enable bits of IA32_MTRR_DEF_TYPE.
inline constexpr UINTN MTRR_FIXED_ENABLE_BIT = 10;
inline constexpr UINTN MTRR_ENABLE_BIT = 11;

inline constexpr UINT64 MTRR_MASK_VALID = 0x800;

constexpr UINT32 PairBaseMsr(UINT32 Pair) {
  return IA32_MTRR_PHYSBASE0 + 2 * Pair;
}
constexpr UINT32 MaskMsrOf(UINT32 BaseMsr) {
  return BaseMsr + IA32_MTRR_PHYSMASK0 - IA32_MTRR_PHYSBASE0;
}

inline constexpr UINT64 FIXED_RANGE_END = 1_MiB;
inline constexpr UINTN UNITS_PER_FIXED_MTRR = 8;

// A fixed register holds a type byte for each of its units.
struct FIXED_MTRR {
  UINT32 Msr;
  UINT32 BaseAddress;
  UINT32 UnitSize;
};

inline constexpr FIXED_MTRR FIXED_MTRR_TABLE[FIXED_MTRR_COUNT] = {
    {IA32_MTRR_FIX64K_00000, 0x00000, 64_KiB}, {IA32_MTRR_FIX16K_80000, 0x80000, 16_KiB},
    {IA32_MTRR_FIX16K_A0000, 0xA0000, 16_KiB}, {IA32_MTRR_FIX4K_C0000, 0xC0000, 4_KiB},
    {IA32_MTRR_FIX4K_C8000, 0xC8000, 4_KiB},   {IA32_MTRR_FIX4K_D0000, 0xD0000, 4_KiB},
    {IA32_MTRR_FIX4K_D8000, 0xD8000, 4_KiB},   {IA32_MTRR_FIX4K_E0000, 0xE0000, 4_KiB},
    {IA32_MTRR_FIX4K_E8000, 0xE8000, 4_KiB},   {IA32_MTRR_FIX4K_F0000, 0xF0000, 4_KiB},
    {IA32_MTRR_FIX4K_F8000, 0xF8000, 4_KiB},
};

inline constexpr CHAR8 MTRR_TYPE_NAMES[][3] = {"UC", "WC", "R*", "R*", "WT", "WP", "WB", "R*"};

// Null from FIXED_RANGE_END on.
const FIXED_MTRR* FixedMtrrHolding(UINT64 Address);

constexpr UINT8 TypeOfUnit(UINT64 FixedRegister, UINTN Unit) {
  return static_cast<UINT8>(FixedRegister >> 8 * Unit);
}

struct MTRR_MASKS {
  UINT64 ValidBitsMask;     // The bits of a physical address.
  UINT64 ValidAddressMask;  // Those of a page's address.

  // How many bytes a pair with this mask register covers.
  UINT64 LengthOf(UINT64 PairMask) const { return (~(PairMask & ValidAddressMask) & ValidBitsMask) + 1; }
};

MTRR_MASKS MtrrMasksInit();
