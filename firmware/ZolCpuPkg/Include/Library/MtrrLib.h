// The memory-type range registers: eleven fixed ones for the first megabyte, and base and mask pairs for the rest.
// The library keeps no state; every call reads the registers afresh.
#pragma once

#include <Base.h>

enum MTRR_CACHE_TYPE : UINT32 {
  MTRR_UNCACHEABLE = 0,
  MTRR_WRITE_COMBINING = 1,
  MTRR_WRITE_THROUGH = 4,
  MTRR_WRITE_PROTECTED = 5,
  MTRR_WRITE_BACK = 6,
  // Not a type of the processor: it marks a range that has none yet.
  MTRR_TYPE_NONE = 7,
};

inline constexpr UINTN FIXED_MTRR_COUNT = 11;
inline constexpr UINTN MAX_VARIABLE_MTRR_COUNT = 32;

struct VARIABLE_MTRR_SHADOW {
  UINT64 Base;
  UINT64 Length;
  UINT64 Type;
  UINT32 Msr;  // The pair's base register.
  bool Valid;  // The range is still wanted.
  bool Used;   // The pair is programmed.
};

struct MTRR_VARIABLE_PAIR {
  UINT64 Base;
  UINT64 Mask;
};

using MTRR_SHADOW_TABLE = std::array<VARIABLE_MTRR_SHADOW, MAX_VARIABLE_MTRR_COUNT>;
using MTRR_FIXED_SETTINGS = std::array<UINT64, FIXED_MTRR_COUNT>;
using MTRR_VARIABLE_SETTINGS = std::array<MTRR_VARIABLE_PAIR, MAX_VARIABLE_MTRR_COUNT>;

struct MTRR_REGISTER_SNAPSHOT {
  MTRR_FIXED_SETTINGS Fixed;
  MTRR_VARIABLE_SETTINGS Variable;
  UINT64 DefaultType;  // The whole register.
};

// Gives whole pages a cache type. The variable pairs stay as they were when the range needs more of them than the
// firmware's share (out of resources), or partly overlaps a type that it cannot be combined with (access denied).
EFI_STATUS MtrrSetMemoryAttribute(UINT64 BaseAddress, UINT64 Length, MTRR_CACHE_TYPE Attribute);

MTRR_CACHE_TYPE MtrrCacheTypeAt(UINT64 Address);

bool MtrrPresent();
UINT32 VariableMtrrCountGet();

// Two pairs fewer than there are: those are left to the operating system.
UINT32 FirmwareMtrrCountGet();
MTRR_CACHE_TYPE MtrrDefaultTypeGet();

// Lists the programmed pairs, up to the firmware's share. Returns how many there are.
UINT32 VariableMtrrsToShadow(UINT64 ValidBitsMask, UINT64 ValidAddressMask, MTRR_SHADOW_TABLE& Shadow);

// Each returns its argument, which it leaves alone on a processor without range registers.
MTRR_FIXED_SETTINGS* FixedMtrrsRead(MTRR_FIXED_SETTINGS* Fixed);
MTRR_VARIABLE_SETTINGS* VariableMtrrsRead(MTRR_VARIABLE_SETTINGS* Variable);
MTRR_REGISTER_SNAPSHOT* AllMtrrsRead(MTRR_REGISTER_SNAPSHOT* Snapshot);

// Lists the registers and the ranges that they make, at ERRLVL_CACHE.
void MtrrSettingsDump();
