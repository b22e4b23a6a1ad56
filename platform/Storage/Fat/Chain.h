// The space of one file or directory, as a row of bytes.
#pragma once

#include <Protocol/SimpleFileSystem.h>

#include "Storage/Fat/Volume.h"

namespace Fat {

inline bool IsDirectory(const SHORT_ENTRY& Entry) {
  return (Entry.Attributes & EFI_FILE_DIRECTORY) != 0;
}

void SetFirstCluster(SHORT_ENTRY& Entry, UINT32 Cluster);

// A chain is followed once, when it is loaded. A transfer then takes one request to the device for each run.
//
// The table is changed in an order that leaves every reachable chain whole after each write, so a power cut can at
// worst leave clusters that belong to nobody.
class Chain {
 public:
  explicit Chain(Volume& Home) : Home{&Home} {}

  // EFI_VOLUME_CORRUPTED also when the chain is too short for the file, or too long for a directory.
  EFI_STATUS Load(const SHORT_ENTRY& Entry);
  EFI_STATUS LoadRoot();

  Volume& Owner() const { return *Home; }
  std::span<const RUN> Runs() const { return Parts; }
  UINT32 FirstCluster() const { return Parts.empty() ? NO_CLUSTER : Parts[0].First; }
  UINT64 Capacity() const;

  // The range lies within the capacity. What is written Now is on the disk when the routine returns; what is written
  // Later goes with the next change of the table, when the cache's window moves on, or at the next flush.
  enum class Timing { Now, Later };
  EFI_STATUS Read(UINT64 Position, MutableBytes Buffer) const;
  EFI_STATUS Write(UINT64 Position, Bytes Data, Timing When = Timing::Now) const;
  EFI_STATUS Clear(UINT64 Position, UINT64 Length) const;

  // A directory's new clusters are cleared before they become part of it.
  enum class Filling { Any, Zeros };
  EFI_STATUS GrowTo(UINT64 Size, Filling NewClusters);

  // The directory entry must no longer claim what goes.
  EFI_STATUS ShrinkTo(UINT64 Size);

 private:
  struct EXTENT {
    UINT64 Offset;
    UINT64 Length;
  };

  EFI_STATUS Follow(UINT32 Cluster, UINT64 MinimumSize, UINT64 MaximumSize);
  EXTENT Locate(UINT64 Position, UINT64 Length) const;

  Volume* Home;
  PoolVector<RUN> Parts;
  bool IsRootArea = false;
};

}  // namespace Fat
