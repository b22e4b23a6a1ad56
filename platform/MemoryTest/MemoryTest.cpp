// Tests RAM by samples. The host backs each page that a guest writes, and QEMU's RAM two mebibytes at a time, so the
// minimal level, which every boot runs, writes none: it hands the RAM over range by range as the others do.
#include "MemoryTest/MemoryTest.h"

#include <Library/DebugLib.h>
#include <Library/HobLib.h>
#include <Library/MtrrLib.h>
#include <Library/ProtocolLib.h>
#include <Protocol/MemoryTest.h>

namespace MemoryTest {
namespace {

using RESOURCE = EFI_HOB_RESOURCE_DESCRIPTOR;

constexpr UINT64 RANGE_SIZE = 1_GiB;
constexpr UINT64 NO_SAMPLES = 0;
constexpr UINT64 SAMPLE_DISTANCE_AT_LEVEL[] = {NO_SAMPLES, 16_MiB, 1_MiB};
constexpr UINT64 RAM_CAPABILITIES = EFI_MEMORY_UC | EFI_MEMORY_WC | EFI_MEMORY_WT | EFI_MEMORY_WB;

struct PROGRESS {
  UINT64 SampleDistance;
  UINT64 Total;
  UINT64 Untested;  // Of the total, when the test began.
  UINT64 Done;      // Of the untested RAM, in the order of its blocks.
  bool Failed;
  bool HandedOver;
};

PROGRESS mProgress;

bool IsRam(const RESOURCE& Resource) {
  return Resource.ResourceType == EFI_RESOURCE_SYSTEM_MEMORY;
}

bool IsUntestedRam(const RESOURCE& Resource) {
  return IsRam(Resource) && (Resource.ResourceAttribute & EFI_RESOURCE_ATTRIBUTE_TESTED) == 0;
}

bool HoldsValues(EFI_PHYSICAL_ADDRESS Address) {
  auto* Word = PointerTo<volatile UINT64>(Address);
  const UINT64 Original = *Word;
  *Word = ~Original;
  const bool Inverted = *Word == ~Original;
  *Word = Original;
  return Inverted && *Word == Original;
}

// Empty when all are done.
MutableBytes NextRange() {
  UINT64 Offset = mProgress.Done;
  for (const RESOURCE& Resource : HobsOf<RESOURCE>()) {
    if (!IsUntestedRam(Resource)) {
      continue;
    }
    if (Offset < Resource.ResourceLength) {
      return {PointerTo<UINT8>(Resource.PhysicalStart + Offset),
              std::min(RANGE_SIZE, Resource.ResourceLength - Offset)};
    }
    Offset -= Resource.ResourceLength;
  }
  return {};
}

bool IsSound(MutableBytes Range) {
  if (mProgress.SampleDistance == NO_SAMPLES) {
    return true;
  }
  for (UINT64 Offset = 0; Offset < Range.size(); Offset += mProgress.SampleDistance) {
    if (!HoldsValues(AddressOf(&Range[Offset]))) {
      return false;
    }
  }
  return true;
}

// Quennet leaves RAM of an awkward size uncached. Linux gives such RAM up, and panics when its own image lies there.
// So the range grows until the range registers suffice, but only up to the next GiB boundary: there QEMU puts its
// 64-bit PCI window. Where even that needs too many, the range shrinks instead, and the rest of the RAM stays uncached.
void MakeCacheable(const RESOURCE& Ram) {
  const UINT64 Start = Ram.PhysicalStart;
  const UINT64 End = Start + Ram.ResourceLength;
  if (MtrrCacheTypeAt(Start) == MTRR_WRITE_BACK) {
    return;
  }
  const auto Cache = [Start](UINT64 CachedEnd) {
    return MtrrSetMemoryAttribute(Start, CachedEnd - Start, MTRR_WRITE_BACK);
  };
  for (UINT64 Granule = 1_MiB; Granule <= 1_GiB; Granule *= 2) {
    if (Cache(AlignUp(End, Granule)) != EFI_OUT_OF_RESOURCES) {
      return;
    }
  }
  for (UINT64 Granule = 2_MiB; AlignDown(End, Granule) > Start; Granule *= 2) {
    const UINT64 CachedEnd = AlignDown(End, Granule);
    const EFI_STATUS Status = Cache(CachedEnd);
    if (Status == EFI_SUCCESS) {
      DEBUG(ERRLVL_ERROR, "MemoryTest: RAM from 0x%lx to 0x%lx stays uncached\n", CachedEnd, End);
      return;
    }
    if (Status != EFI_OUT_OF_RESOURCES) {
      break;
    }
  }
  DEBUG(ERRLVL_ERROR, "MemoryTest: RAM from 0x%lx to 0x%lx stays uncached\n", Start, End);
}

EFI_STATUS BeginTest(SYSTEM_MEMORY_TEST_PROTOCOL* /*This*/, MEMORY_TEST_LEVEL Level, BOOLEAN* RequireSoftEccInit) {
  *RequireSoftEccInit = false;
  if (mProgress.HandedOver) {
    return EFI_NO_MEDIA;
  }
  mProgress = {};
  mProgress.SampleDistance = SAMPLE_DISTANCE_AT_LEVEL[std::min(Level, MEMORY_TEST_THOROUGH)];
  for (const RESOURCE& Resource : HobsOf<RESOURCE>()) {
    mProgress.Total += IsRam(Resource) ? Resource.ResourceLength : 0;
    mProgress.Untested += IsUntestedRam(Resource) ? Resource.ResourceLength : 0;
  }
  return mProgress.Untested != 0 ? EFI_SUCCESS : EFI_NO_MEDIA;
}

EFI_STATUS TestNextRange(SYSTEM_MEMORY_TEST_PROTOCOL* /*This*/, UINT64* TestedMemorySize, UINT64* TotalMemorySize,
                         BOOLEAN* ErrorOut, BOOLEAN TestAbort) {
  const MutableBytes Range = mProgress.Done < mProgress.Untested ? NextRange() : MutableBytes{};
  const bool Sound = TestAbort || IsSound(Range);
  mProgress.Done += Range.size();
  mProgress.Failed = mProgress.Failed || !Sound;
  *TestedMemorySize = mProgress.Total - mProgress.Untested + mProgress.Done;
  *TotalMemorySize = mProgress.Total;
  *ErrorOut = !Sound;
  if (!Sound) {
    return EFI_DEVICE_ERROR;
  }
  return Range.empty() ? EFI_NOT_FOUND : EFI_SUCCESS;
}

EFI_STATUS EndTest(SYSTEM_MEMORY_TEST_PROTOCOL* /*This*/) {
  if (mProgress.Failed) {
    return EFI_DEVICE_ERROR;
  }
  if (std::exchange(mProgress.HandedOver, true)) {
    return EFI_SUCCESS;
  }
  for (const RESOURCE& Resource : HobsOf<RESOURCE>()) {
    if (IsUntestedRam(Resource)) {
      MakeCacheable(Resource);
      RETURN_IF_ERROR(gDS->AddMemorySpace(EfiGcdMemoryTypeSystemMemory, Resource.PhysicalStart, Resource.ResourceLength,
                                          RAM_CAPABILITIES));
    }
  }
  return EFI_SUCCESS;
}

SYSTEM_MEMORY_TEST_PROTOCOL mProtocol{BeginTest, TestNextRange, EndTest};

}  // namespace

EFI_STATUS Install() {
  return InstallOnNewHandle(&mProtocol);
}

}  // namespace MemoryTest
