// Reads, writes and resizes the space of a file or directory.
#include "Storage/Fat/Chain.h"

namespace Fat {
namespace {

constexpr UINT64 MAX_DIRECTORY_SIZE = MAX_DIRECTORY_SLOTS * SLOT_SIZE;
constexpr UINTN CLEARING_STEP = 64_KiB;

}  // namespace

void SetFirstCluster(SHORT_ENTRY& Entry, UINT32 Cluster) {
  Entry.ClusterHigh = Cluster >> 16;
  Entry.ClusterLow = Cluster & MAX_UINT16;
}

EFI_STATUS Chain::Load(const SHORT_ENTRY& Entry) {
  // Before FAT32 the upper half of the number had other uses.
  const UINT32 Cluster = (Home->Geometry.IsFat32() ? UINT32{Entry.ClusterHigh} << 16 : 0) | Entry.ClusterLow;
  return IsDirectory(Entry) ? Follow(Cluster, SLOT_SIZE, MAX_DIRECTORY_SIZE) : Follow(Cluster, Entry.Size, MAX_UINT64);
}

EFI_STATUS Chain::LoadRoot() {
  IsRootArea = !Home->Geometry.IsFat32();
  return IsRootArea ? EFI_SUCCESS : Follow(Home->Geometry.RootCluster, SLOT_SIZE, MAX_DIRECTORY_SIZE);
}

EFI_STATUS Chain::Follow(UINT32 Cluster, UINT64 MinimumSize, UINT64 MaximumSize) {
  if (Cluster != NO_CLUSTER) {
    RETURN_IF_ERROR(Home->Table.Follow(Cluster, Parts));
  }
  const UINT64 Size = Capacity();
  return Size >= MinimumSize && Size <= MaximumSize ? EFI_SUCCESS : EFI_VOLUME_CORRUPTED;
}

UINT64 Chain::Capacity() const {
  UINT64 Size = IsRootArea ? Home->Geometry.RootSize : 0;
  for (const RUN& Run : Parts) {
    Size += Home->Geometry.SizeOf(Run.Count);
  }
  return Size;
}

// As much of the range as lies in one piece on the disk.
Chain::EXTENT Chain::Locate(UINT64 Position, UINT64 Length) const {
  const GEOMETRY& Geometry = Home->Geometry;
  if (IsRootArea) {
    return {Geometry.RootOffset + Position, Length};
  }
  const RUN* Run = Parts.begin();
  for (; Position >= Geometry.SizeOf(Run->Count); ++Run) {
    Position -= Geometry.SizeOf(Run->Count);
  }
  return {Geometry.OffsetOf(Run->First) + Position, std::min(Length, Geometry.SizeOf(Run->Count) - Position)};
}

EFI_STATUS Chain::Read(UINT64 Position, MutableBytes Buffer) const {
  for (UINTN Done = 0; Done < Buffer.size();) {
    const EXTENT Extent = Locate(Position + Done, Buffer.size() - Done);
    RETURN_IF_ERROR(Home->Disk.Read(Extent.Offset, Buffer.subspan(Done, Extent.Length)));
    Done += Extent.Length;
  }
  return EFI_SUCCESS;
}

EFI_STATUS Chain::Write(UINT64 Position, Bytes Data, Timing When) const {
  for (UINTN Done = 0; Done < Data.size();) {
    const EXTENT Extent = Locate(Position + Done, Data.size() - Done);
    RETURN_IF_ERROR(Home->Disk.Write(Extent.Offset, Data.subspan(Done, Extent.Length)));
    if (When == Timing::Now) {
      RETURN_IF_ERROR(Home->Disk.Commit(Extent.Offset, Extent.Length));
    }
    Done += Extent.Length;
  }
  return EFI_SUCCESS;
}

EFI_STATUS Chain::Clear(UINT64 Position, UINT64 Length) const {
  const UINTN Step = std::min(Length, CLEARING_STEP);
  const PoolPtr<UINT8[]> Zeros = PoolNewArray<UINT8>(Step);
  if (!Zeros) {
    return EFI_OUT_OF_RESOURCES;
  }
  for (UINT64 Done = 0; Done < Length; Done += Step) {
    RETURN_IF_ERROR(Write(Position + Done, {Zeros.get(), std::min(Step, Length - Done)}));
  }
  return EFI_SUCCESS;
}

EFI_STATUS Chain::GrowTo(UINT64 Size, Filling NewClusters) {
  const UINT64 OldSize = Capacity();
  if (Size <= OldSize) {
    return EFI_SUCCESS;
  }
  if (IsRootArea) {
    return EFI_VOLUME_FULL;
  }

  Chain Added{*Home};
  RETURN_IF_ERROR(Home->Table.Allocate(Home->Geometry.ClustersFor(Size - OldSize), Added.Parts));
  if (NewClusters == Filling::Zeros) {
    RETURN_IF_ERROR(Added.Clear(0, Added.Capacity()));
    RETURN_IF_ERROR(Home->Flush());
  }
  if (Parts.empty()) {
    Parts = std::move(Added.Parts);
    return EFI_SUCCESS;
  }

  const UINTN Joint = Parts.size() - 1;
  const UINT32 OldLast = Parts[Joint].Last();
  if (!Parts.AppendAll(Added.Parts)) {
    return EFI_OUT_OF_RESOURCES;
  }
  if (Added.FirstCluster() == OldLast + 1) {
    Parts[Joint].Count += Added.Parts[0].Count;
    Parts.RemoveAt(Joint + 1);
  }
  return Home->Table.Link(OldLast, Added.FirstCluster());
}

EFI_STATUS Chain::ShrinkTo(UINT64 Size) {
  UINT32 ClustersToKeep = Home->Geometry.ClustersFor(Size);
  PoolVector<RUN> Kept;
  PoolVector<RUN> Dropped;
  for (const RUN& Run : Parts) {
    const UINT32 Count = std::min(Run.Count, ClustersToKeep);
    ClustersToKeep -= Count;
    if ((Count > 0 && !Kept.Append({Run.First, Count})) ||
        (Count < Run.Count && !Dropped.Append({Run.First + Count, Run.Count - Count}))) {
      return EFI_OUT_OF_RESOURCES;
    }
  }
  Parts = std::move(Kept);
  if (!Parts.empty() && !Dropped.empty()) {
    RETURN_IF_ERROR(Home->Table.EndChainAt(Parts.back().Last()));
  }
  return Home->Table.Free(Dropped);
}

}  // namespace Fat
