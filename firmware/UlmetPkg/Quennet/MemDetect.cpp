// The size of memory, as the virtual machine reports it in CMOS.

#include <Library/CmosLib.h>
#include <Library/DebugLib.h>
#include <Library/MtrrLib.h>
#include <Library/PeiResourcePublicationLib.h>

#include <algorithm>

#include "Quennet/Platform.h"
#include "Quennet/ResourceHobs.h"

namespace Quennet {
namespace {

// Both are little-endian counts of 64 KiB units.
constexpr UINT8 CMOS_MEMORY_ABOVE_16_MIB = 0x34;
constexpr UINT8 CMOS_MEMORY_ABOVE_4_GIB = 0x5B;

constexpr UINT64 MAX_PERMANENT_MEMORY_SIZE = 64_MiB;

UINT64 CmosSizeRead(UINT8 FirstRegister, UINT8 RegisterCount) {
  UINT64 Units = 0;
  while (RegisterCount-- > 0) {
    Units = Units << 8 | CmosByteRead(FirstRegister + RegisterCount);
  }
  return Units * 64_KiB;
}

UINT64 LowMemoryTopRead() {
  return 16_MiB + CmosSizeRead(CMOS_MEMORY_ABOVE_16_MIB, 2);
}

}  // namespace

UINT64 HighMemorySizeRead() {
  return CmosSizeRead(CMOS_MEMORY_ABOVE_4_GIB, 3);
}

UINT64 MemDetect() {
  DEBUG(ERRLVL_ERROR, "MemDetect called\n");
  const UINT64 LowTop = LowMemoryTopRead();
  const UINT64 HighSize = HighMemorySizeRead();

  const UINT32 VolumeEnd = PcdFirmwareVolumeBase + PcdFirmwareVolumeSize;
  const UINT64 MemorySize = std::min(LowTop - VolumeEnd, MAX_PERMANENT_MEMORY_SIZE);
  const UINT64 MemoryBase = LowTop - MemorySize;
  ASSERT_EFI_ERROR(PublishPermanentMemory(MemoryBase, MemorySize));

  TestedMemoryHobAdd(MemoryBase, MemorySize);
  TestedMemoryRangeHobAdd(LEGACY_HOLE_END, MemoryBase);
  TestedMemoryRangeHobAdd(0, LEGACY_HOLE_START);

  // A size that needs too many range registers stays uncached, which is slow but works.
  MtrrSetMemoryAttribute(LEGACY_HOLE_END, LowTop - LEGACY_HOLE_END, MTRR_WRITE_BACK);
  MtrrSetMemoryAttribute(0, LEGACY_HOLE_START, MTRR_WRITE_BACK);

  if (HighSize != 0) {
    UntestedMemoryHobAdd(HIGH_MEMORY_BASE, HighSize);
    MtrrSetMemoryAttribute(HIGH_MEMORY_BASE, HighSize, MTRR_WRITE_BACK);
  }
  return LowTop;
}

}  // namespace Quennet
