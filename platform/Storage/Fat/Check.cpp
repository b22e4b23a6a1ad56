// Walks the directory tree and claims each cluster for the chain that holds it.
#include "Storage/Fat/Check.h"

#include "Storage/Fat/Directory.h"

namespace Fat {
namespace {

class TreeCheck {
 public:
  explicit TreeCheck(Volume& Home) : Home{Home} {}

  EFI_STATUS Run() {
    if (!Claimed) {
      return EFI_OUT_OF_RESOURCES;
    }
    Chain Directory{Home};
    RETURN_IF_ERROR(Directory.LoadRoot());
    RETURN_IF_ERROR(Claim(Directory));
    RETURN_IF_ERROR(CheckEntries(Directory));
    while (!Waiting.empty()) {
      Directory = std::move(Waiting.back());
      Waiting.Truncate(Waiting.size() - 1);
      RETURN_IF_ERROR(CheckEntries(Directory));
    }
    return EFI_SUCCESS;
  }

 private:
  EFI_STATUS CheckEntries(const Chain& Directory) {
    ENTRY Entry;
    UINT32 Slot = 0;
    EFI_STATUS Status;
    while ((Status = NextEntry(Directory, Slot, Entry)) == EFI_SUCCESS) {
      if (!Entry.IsDots()) {
        RETURN_IF_ERROR(CheckEntry(Entry.Short));
      }
    }
    return Status == EFI_NOT_FOUND ? EFI_SUCCESS : Status;
  }

  EFI_STATUS CheckEntry(const SHORT_ENTRY& Entry) {
    Chain Contents{Home};
    RETURN_IF_ERROR(Contents.Load(Entry));
    RETURN_IF_ERROR(Claim(Contents));
    return !IsDirectory(Entry) || Waiting.Append(std::move(Contents)) ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
  }

  // This also ends the walk of a directory that contains itself.
  EFI_STATUS Claim(const Chain& Contents) {
    for (const RUN& Run : Contents.Runs()) {
      for (UINT32 Cluster = Run.First; Cluster < Run.End(); ++Cluster) {
        const UINT8 Bit = 1U << (Cluster % 8);
        if ((Claimed[Cluster / 8] & Bit) != 0) {
          return EFI_VOLUME_CORRUPTED;
        }
        Claimed[Cluster / 8] |= Bit;
      }
    }
    return EFI_SUCCESS;
  }

  Volume& Home;
  PoolPtr<UINT8[]> Claimed = PoolNewArray<UINT8>(Home.Geometry.EndCluster() / 8 + 1);
  PoolVector<Chain> Waiting;
};

}  // namespace

EFI_STATUS CheckDirectoryTree(Volume& Home) {
  return TreeCheck{Home}.Run();
}

}  // namespace Fat
