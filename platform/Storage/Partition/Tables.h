// The readers of partition tables. Each gives EFI_NOT_FOUND when the medium has no table of its kind, and
// EFI_VOLUME_CORRUPTED when it has a damaged one.
#pragma once

#include <Library/DevicePathLib.h>

#include "Storage/DiskCache.h"

namespace Partition {

struct PARTITION {
  EFI_LBA Start;
  UINT64 Blocks;
  DevicePathPtr Node;
};

// A medium, and what has been found on it.
struct SURVEY {
  explicit SURVEY(EFI_BLOCK_IO_PROTOCOL& Device);

  template <typename Record>
  EFI_STATUS Read(EFI_LBA Lba, Record& Result) {
    return Lba < Blocks ? Disk.Read(Lba * BlockSize, MutableBytesOf(Result)) : EFI_VOLUME_CORRUPTED;
  }

  template <typename Node>
  EFI_STATUS Add(const Node& Place) {
    return Add({Place.PartitionStart, Place.PartitionSize, DevicePathAppendNode(nullptr, &Place.Header)});
  }

  // Whether a range lies on the medium, and shares no block with a partition or a table found so far.
  bool IsVacant(EFI_LBA Start, UINT64 Count) const;

  // Keeps partitions away from a block of the table, whose writes would change the table at the next start.
  // EFI_VOLUME_CORRUPTED when a partition found so far holds it.
  EFI_STATUS ClaimForTable(EFI_LBA Lba);

  const UINT32 BlockSize;
  const UINT64 Blocks;
  Storage::DiskCache Disk;
  PoolVector<PARTITION> Found;
  PoolVector<EFI_LBA> TableBlocks;

 private:
  EFI_STATUS Add(PARTITION Partition);
};

// Turns to ReadGpt when the MBR only protects a GPT.
EFI_STATUS ReadMbr(SURVEY& Survey);
EFI_STATUS ReadGpt(SURVEY& Survey);
EFI_STATUS ReadElTorito(SURVEY& Survey);

}  // namespace Partition
