// Follows, makes and frees cluster chains.
#include "Storage/Fat/Table.h"

namespace Fat {
namespace {

// Larger than any FAT12 table, so an entry that lies across two sectors never lies across the window's end.
constexpr UINTN TABLE_WINDOW_SIZE = 32_KiB;

// The top four bits of a FAT32 entry are reserved.
constexpr UINT32 MAX_VALUE_BITS = 28;

// The eight highest values of an entry all end a chain.
constexpr UINT32 END_MARKS = 8;

// Unlike UnalignedRead16 and UnalignedRead32, this is one instruction in the loop that sees every cluster of a file.
template <typename T>
T Load(const UINT8* Field) {
  T Value;
  __builtin_memcpy(&Value, Field, sizeof(T));
  return Value;
}

}  // namespace

AllocationTable::AllocationTable(EFI_BLOCK_IO_PROTOCOL& Device, const GEOMETRY& Geometry)
    : Geometry{Geometry},
      Cache{Device, TABLE_WINDOW_SIZE},
      EntryMask{(1U << std::min(Geometry.EntryBits, MAX_VALUE_BITS)) - 1} {
  Cache.KeepCopies(Geometry.TableCopies, Geometry.TableSize);
}

// Calls GoOn(Cluster, Entry) for one cluster after the other, until it answers false or the table ends.
//
// Each width has a loop of its own, since a file's chain is followed one entry at a time: under an emulator, tests of
// the width and of the bit offset at every entry made each turn five blocks. Entries of 16 and 32 bits lie whole in a
// window.
template <typename Visitor>
EFI_STATUS AllocationTable::Scan(UINT32 Cluster, Visitor GoOn) {
  const UINT32 End = Geometry.EndCluster();
  const UINT32 Bits = Geometry.EntryBits;
  const auto Whole = [&](auto Width, Bytes Cached) {
    using VALUE = decltype(Width);
    const UINT32 Stop = std::min<UINT64>(End, Cluster + Cached.size() / sizeof(VALUE));
    for (const UINT8* Field = Cached.data(); Cluster < Stop; Field += sizeof(VALUE), ++Cluster) {
      if (!GoOn(Cluster, Load<VALUE>(Field) & EntryMask)) {
        return false;
      }
    }
    return true;
  };
  const auto Packed = [&](Bytes Cached) {
    for (UINTN Bit = BitOf(Cluster) % 8; Cluster < End && Bit < Cached.size() * 8; Bit += Bits, ++Cluster) {
      if (!GoOn(Cluster, (Load<UINT16>(&Cached[Bit / 8]) >> (Bit % 8)) & EntryMask)) {
        return false;
      }
    }
    return true;
  };
  while (Cluster < End) {
    Bytes Cached;
    RETURN_IF_ERROR(Cache.View(BitOf(Cluster) / 8, Cached));
    if (!(Bits == 32 ? Whole(UINT32{}, Cached) : Bits == 16 ? Whole(UINT16{}, Cached) : Packed(Cached))) {
      return EFI_SUCCESS;
    }
  }
  return EFI_SUCCESS;
}

EFI_STATUS AllocationTable::Follow(UINT32 Cluster, PoolVector<RUN>& Runs) {
  do {
    // A loop comes back to a run that was seen before. One is enough to compare with, if it moves on ever more rarely.
    const bool Loops = !Runs.empty() && Runs[std::bit_floor(Runs.size()) - 1].First == Cluster;
    if (Loops || !Geometry.Holds(Cluster)) {
      return EFI_VOLUME_CORRUPTED;
    }
    RUN Run{Cluster, 0};
    RETURN_IF_ERROR(Scan(Run.First, [&](UINT32 Current, UINT32 Next) {
      ++Run.Count;
      Cluster = Next;
      return Next == Current + 1;
    }));
    if (!Runs.Append(Run)) {
      return EFI_OUT_OF_RESOURCES;
    }
  } while (Cluster <= EntryMask - END_MARKS);
  return EFI_SUCCESS;
}

EFI_STATUS AllocationTable::FindFree(UINT32 Count, PoolVector<RUN>& Runs) {
  bool OutOfMemory = false;
  RETURN_IF_ERROR(Scan(LowestFree, [&](UINT32 Cluster, UINT32 Entry) {
    if (Entry != NO_CLUSTER) {
      return true;
    }
    if (!Runs.empty() && Runs.back().End() == Cluster) {
      ++Runs.back().Count;
    } else {
      OutOfMemory = !Runs.Append({Cluster, 1});
    }
    return !OutOfMemory && --Count != 0;
  }));
  if (OutOfMemory) {
    return EFI_OUT_OF_RESOURCES;
  }
  return Count == 0 ? EFI_SUCCESS : EFI_VOLUME_FULL;
}

EFI_STATUS AllocationTable::Allocate(UINT32 Count, PoolVector<RUN>& Runs) {
  RETURN_IF_ERROR(FindFree(Count, Runs));
  for (UINTN Index = 0; Index < Runs.size(); ++Index) {
    const RUN& Run = Runs[Index];
    for (UINT32 Cluster = Run.First; Cluster < Run.Last(); ++Cluster) {
      RETURN_IF_ERROR(Set(Cluster, Cluster + 1));
    }
    RETURN_IF_ERROR(Set(Run.Last(), Index + 1 < Runs.size() ? Runs[Index + 1].First : EntryMask));
  }
  LowestFree = Runs.back().End();
  FreeChange -= Count;
  return Cache.Commit();
}

EFI_STATUS AllocationTable::Free(std::span<const RUN> Runs) {
  for (const RUN& Run : Runs) {
    for (UINT32 Cluster = Run.First; Cluster < Run.End(); ++Cluster) {
      RETURN_IF_ERROR(Set(Cluster, NO_CLUSTER));
    }
    LowestFree = std::min(LowestFree, Run.First);
    FreeChange += Run.Count;
  }
  return EFI_SUCCESS;
}

EFI_STATUS AllocationTable::Link(UINT32 Cluster, UINT32 Next) {
  RETURN_IF_ERROR(Set(Cluster, Next));
  return Cache.Commit();
}

EFI_STATUS AllocationTable::CountFree(UINT32& Count) {
  Count = 0;
  return Scan(FIRST_CLUSTER, [&Count](UINT32, UINT32 Entry) {
    Count += Entry == NO_CLUSTER ? 1 : 0;
    return true;
  });
}

// The bytes of an entry also hold bits that are not its own: a FAT12 neighbour's, or the reserved ones of FAT32.
EFI_STATUS AllocationTable::Set(UINT32 Cluster, UINT32 Value) {
  const UINT64 Offset = BitOf(Cluster) / 8;
  const UINT32 Shift = BitOf(Cluster) % 8;
  UINT32 Stored = 0;
  const MutableBytes Field = MutableBytesOf(Stored).first(AlignUp(Geometry.EntryBits, 8) / 8);
  RETURN_IF_ERROR(Cache.Read(Offset, Field));
  Stored = (Stored & ~(EntryMask << Shift)) | Value << Shift;
  return Cache.Write(Offset, Field);
}

}  // namespace Fat
