// The file allocation table, which links clusters into chains. It is read and changed in runs of neighbours.
#pragma once

#include "Storage/DiskCache.h"
#include "Storage/Fat/Geometry.h"

namespace Fat {

struct RUN {
  UINT32 First;
  UINT32 Count;

  UINT32 End() const { return First + Count; }
  UINT32 Last() const { return End() - 1; }
};

// Every change is on the disk, in all copies of the table, when its routine returns; but freed clusters wait for the
// next change or for Commit. Until then a cut of the power only loses them, and a file that is emptied and filled again
// takes the same clusters back without a write.
class AllocationTable {
 public:
  AllocationTable(EFI_BLOCK_IO_PROTOCOL& Device, const GEOMETRY& Geometry);

  // EFI_VOLUME_CORRUPTED when the chain loops, or leads anywhere but to an end mark.
  EFI_STATUS Follow(UINT32 Cluster, PoolVector<RUN>& Runs);

  // Makes a new chain, which nothing points to yet. EFI_VOLUME_FULL changes nothing.
  EFI_STATUS Allocate(UINT32 Count, PoolVector<RUN>& Runs);
  EFI_STATUS Free(std::span<const RUN> Runs);
  EFI_STATUS Link(UINT32 Cluster, UINT32 Next);
  EFI_STATUS EndChainAt(UINT32 Cluster) { return Link(Cluster, EntryMask); }

  EFI_STATUS CountFree(UINT32& Count);
  EFI_STATUS Commit() { return Cache.Commit(); }
  void WritesAfter(Storage::DiskCache& Earlier) { Cache.WritesAfter(Earlier); }

  // By how much the number of free clusters has changed since the last call.
  INT64 TakeFreeChange() { return std::exchange(FreeChange, 0); }

  UINTN WriteCount() const { return Cache.WriteCount(); }
  bool HasFailed() const { return Cache.HasFailed(); }

 private:
  template <typename Visitor>
  EFI_STATUS Scan(UINT32 Cluster, Visitor GoOn);
  EFI_STATUS FindFree(UINT32 Count, PoolVector<RUN>& Runs);
  EFI_STATUS Set(UINT32 Cluster, UINT32 Value);

  UINT64 BitOf(UINT32 Cluster) const { return Geometry.TableOffset * 8 + UINT64{Cluster} * Geometry.EntryBits; }

  const GEOMETRY& Geometry;
  Storage::DiskCache Cache;
  const UINT32 EntryMask;             // All ones, which is also the end mark that we write.
  UINT32 LowestFree = FIRST_CLUSTER;  // No cluster below it is free.
  INT64 FreeChange = 0;
};

}  // namespace Fat
