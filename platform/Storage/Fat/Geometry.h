// Where the areas of a volume lie, as its boot sector describes them.
#pragma once

#include <optional>

#include "Storage/Fat/Format.h"

namespace Fat {

// Offsets and sizes are in bytes.
struct GEOMETRY {
  UINT32 EntryBits;  // 12, 16 or 32.
  UINT32 SectorSize;
  UINT32 ClusterSize;
  UINT32 ClusterCount;
  UINT64 TableOffset;
  UINT64 TableSize;
  UINT32 TableCopies;
  UINT64 DataOffset;

  // FAT12 and FAT16 keep the root directory in an area of its own.
  UINT64 RootOffset;
  UINT64 RootSize;

  // FAT32 only
  UINT32 RootCluster;
  UINT64 SummaryOffset;

  bool IsFat32() const { return EntryBits == 32; }
  UINT32 EndCluster() const { return FIRST_CLUSTER + ClusterCount; }
  bool Holds(UINT32 Cluster) const { return Cluster >= FIRST_CLUSTER && Cluster < EndCluster(); }
  UINT64 SizeOf(UINT64 Clusters) const { return Clusters * ClusterSize; }
  UINT64 OffsetOf(UINT32 Cluster) const { return DataOffset + SizeOf(Cluster - FIRST_CLUSTER); }
  UINT32 ClustersFor(UINT64 Size) const { return AlignUp(Size, ClusterSize) / ClusterSize; }
};

// Nothing, unless the areas fit each other and the medium.
std::optional<GEOMETRY> GeometryOf(const BOOT_SECTOR& Boot, UINT64 MediumSize);

}  // namespace Fat
