// The memory map is the sorted list of the addresses at which the type changes, so neighbours of one type are always
// one region, and no operation costs more for a larger machine.
#include "Core/Pages.h"

#include <Library/BaseMemoryLib.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "Core/Events.h"

namespace Core {
namespace {

// The type of the address space between and beyond the machine's memory.
constexpr EFI_MEMORY_TYPE ABSENT = EfiMaxMemoryType;

constexpr UINT64 RAM_ATTRIBUTES = EFI_MEMORY_UC | EFI_MEMORY_WC | EFI_MEMORY_WT | EFI_MEMORY_WB;

struct BOUNDARY {
  EFI_PHYSICAL_ADDRESS Address;
  EFI_MEMORY_TYPE TypeAbove;
};

struct REGION {
  EFI_PHYSICAL_ADDRESS Start;
  EFI_PHYSICAL_ADDRESS End;
  EFI_MEMORY_TYPE Type;

  [[nodiscard]] UINTN Pages() const { return (End - Start) / EFI_PAGE_SIZE; }
};

// Of fixed size, because growing it would change what it describes.
std::array<BOUNDARY, 512> mBoundaries;
UINTN mBoundaryCount;
UINTN mMapKey;
constinit std::array<MEMORY_TYPE_INFO_ENTRY, EfiMaxMemoryType + 1> mUsage = [] {
  std::array<MEMORY_TYPE_INFO_ENTRY, EfiMaxMemoryType + 1> Table{};
  for (UINT32 Type = 0; Type < Table.size(); ++Type) {
    Table[Type].MemoryType = Type;
  }
  return Table;
}();

// Region N lies below boundary N; the last one reaches to the end of the address space.
REGION Region(UINTN Index) {
  const BOUNDARY Lower = Index == 0 ? BOUNDARY{0, ABSENT} : mBoundaries[Index - 1];
  return {Lower.Address, Index == mBoundaryCount ? MAX_UINT64 : mBoundaries[Index].Address, Lower.TypeAbove};
}

template <typename Visitor>
void ForEachRegion(Visitor Visit) {
  for (UINTN Index = 1; Index < mBoundaryCount; ++Index) {
    if (const REGION Each = Region(Index); Each.Type != ABSENT) {
      Visit(Each);
    }
  }
}

UINTN RegionIndexAt(EFI_PHYSICAL_ADDRESS Address) {
  const std::span Boundaries{mBoundaries.data(), mBoundaryCount};
  return std::ranges::upper_bound(Boundaries, Address, {}, &BOUNDARY::Address) - Boundaries.begin();
}

// Nothing when the pages are not aligned or lie in more than one region.
std::optional<EFI_MEMORY_TYPE> TypeOfPages(EFI_PHYSICAL_ADDRESS Start, UINTN Pages) {
  const REGION Around = Region(RegionIndexAt(Start));
  if (Start % EFI_PAGE_SIZE != 0 || Pages > (Around.End - Start) / EFI_PAGE_SIZE) {
    return std::nullopt;
  }
  return Around.Type;
}

// The usage table counts the pages of every type but free memory.
void CountPages(EFI_MEMORY_TYPE Type, EFI_PHYSICAL_ADDRESS Start, EFI_PHYSICAL_ADDRESS End, bool Gained) {
  if (Type < EfiMaxMemoryType && Type != EfiConventionalMemory) {
    const auto Pages = static_cast<UINT32>((End - Start) / EFI_PAGE_SIZE);
    UINT32& Count = mUsage[Type].PageCount;
    Count = Gained ? Count + Pages : Count - Pages;
  }
}

// Takes the pages from Start up to End off the types that they have, and counts them for the new one.
void MoveUsage(EFI_PHYSICAL_ADDRESS Start, EFI_PHYSICAL_ADDRESS End, EFI_MEMORY_TYPE Type) {
  for (UINTN Index = RegionIndexAt(Start);; ++Index) {
    const REGION Each = Region(Index);
    CountPages(Each.Type, std::max(Start, Each.Start), std::min(End, Each.End), false);
    if (Each.End >= End) {
      break;
    }
  }
  CountPages(Type, Start, End, true);
}

// The first page is never offered: its address is the null pointer.
std::optional<EFI_PHYSICAL_ADDRESS> HighestFit(UINTN Pages, EFI_PHYSICAL_ADDRESS Limit) {
  for (UINTN Index = mBoundaryCount; Index-- > 1;) {
    const REGION Each = Region(Index);
    const REGION Part{std::max(Each.Start, EFI_PAGE_SIZE), std::min(Each.End, Limit), Each.Type};
    if (Part.Type == EfiConventionalMemory && Part.Start < Part.End && Part.Pages() >= Pages) {
      return Part.End - PagesToSize(Pages);
    }
  }
  return std::nullopt;
}

// Memory below 4 GiB goes first, because disk controllers and many loaders reach no further.
std::optional<EFI_PHYSICAL_ADDRESS> FindFreePages(UINTN Pages, EFI_PHYSICAL_ADDRESS LastByte) {
  const EFI_PHYSICAL_ADDRESS Limit = AlignDown(LastByte == MAX_UINT64 ? LastByte : LastByte + 1, EFI_PAGE_SIZE);
  const auto Low = HighestFit(Pages, std::min(Limit, 4_GiB));
  return Low ? Low : HighestFit(Pages, Limit);
}

EFI_MEMORY_DESCRIPTOR Describe(const REGION& Each) {
  const bool IsRuntime = Each.Type == EfiRuntimeServicesCode || Each.Type == EfiRuntimeServicesData;
  return {Each.Type, Each.Start, 0, Each.Pages(), RAM_ATTRIBUTES | (IsRuntime ? EFI_MEMORY_RUNTIME : 0)};
}

}  // namespace

EFI_STATUS DescribePages(EFI_PHYSICAL_ADDRESS Start, EFI_PHYSICAL_ADDRESS End, EFI_MEMORY_TYPE Type) {
  if (Start >= End) {
    return EFI_SUCCESS;
  }
  const UINTN Below = Start == 0 ? 0 : RegionIndexAt(Start - 1);
  const UINTN Above = RegionIndexAt(End);

  std::array<BOUNDARY, 2> Edges{};
  UINTN EdgeCount = 0;
  if (Region(Below).Type != Type) {
    Edges[EdgeCount++] = {Start, Type};
  }
  if (Region(Above).Type != Type) {
    Edges[EdgeCount++] = {End, Region(Above).Type};
  }

  const UINTN Kept = mBoundaryCount - Above;
  if (Below + EdgeCount + Kept > mBoundaries.size()) {
    return EFI_OUT_OF_RESOURCES;
  }
  MoveUsage(Start, End, Type);
  CopyMem(mBoundaries.data() + Below + EdgeCount, mBoundaries.data() + Above, Kept * sizeof(BOUNDARY));
  CopyMem(mBoundaries.data() + Below, Edges.data(), EdgeCount * sizeof(BOUNDARY));
  mBoundaryCount = Below + EdgeCount + Kept;
  ++mMapKey;
  return EFI_SUCCESS;
}

EFI_STATUS AddFreePages(EFI_PHYSICAL_ADDRESS Start, UINT64 Length) {
  if (Length == 0 || Length % EFI_PAGE_SIZE != 0) {
    return EFI_INVALID_PARAMETER;
  }
  const TplLock Lock{TPL_NOTIFY};
  if (TypeOfPages(Start, SizeToPages(Length)) != ABSENT) {
    return EFI_ACCESS_DENIED;
  }
  return DescribePages(Start, Start + Length, EfiConventionalMemory);
}

bool IsAllocatableType(EFI_MEMORY_TYPE Type) {
  return Type >= EFI_FIRST_VENDOR_MEMORY_TYPE || (Type < EfiMaxMemoryType && Type != EfiConventionalMemory);
}

UINTN MemoryMapKey() {
  return mMapKey;
}

MEMORY_TYPE_INFO_ENTRY* MemoryUsageTable() {
  return mUsage.data();
}

EFI_STATUS AllocatePages(EFI_ALLOCATE_TYPE How, EFI_MEMORY_TYPE Type, UINTN Pages, EFI_PHYSICAL_ADDRESS* Memory) {
  if (How >= MaxAllocateType || !IsAllocatableType(Type) || Pages == 0 || Memory == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  const TplLock Lock{TPL_NOTIFY};
  if (How == AllocateAddress && TypeOfPages(*Memory, Pages) != EfiConventionalMemory) {
    return EFI_NOT_FOUND;
  }
  const auto Start =
      How == AllocateAddress ? *Memory : FindFreePages(Pages, How == AllocateMaxAddress ? *Memory : MAX_UINT64);
  if (!Start) {
    return EFI_OUT_OF_RESOURCES;
  }
  RETURN_IF_ERROR(DescribePages(*Start, *Start + PagesToSize(Pages), Type));
  *Memory = *Start;
  return EFI_SUCCESS;
}

EFI_STATUS FreePages(EFI_PHYSICAL_ADDRESS Memory, UINTN Pages) {
  if (Memory % EFI_PAGE_SIZE != 0 || Pages == 0) {
    return EFI_INVALID_PARAMETER;
  }
  const TplLock Lock{TPL_NOTIFY};
  if (!IsAllocatableType(TypeOfPages(Memory, Pages).value_or(ABSENT))) {
    return EFI_NOT_FOUND;
  }
  return DescribePages(Memory, Memory + PagesToSize(Pages), EfiConventionalMemory);
}

EFI_STATUS GetMemoryMap(UINTN* MapSize, EFI_MEMORY_DESCRIPTOR* Map, UINTN* MapKey, UINTN* DescriptorSize,
                        UINT32* DescriptorVersion) {
  if (MapSize == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  // Loaders size their buffer by these two, so a mere probe gets them too.
  if (DescriptorSize != nullptr) {
    *DescriptorSize = sizeof(EFI_MEMORY_DESCRIPTOR);
  }
  if (DescriptorVersion != nullptr) {
    *DescriptorVersion = EFI_MEMORY_DESCRIPTOR_VERSION;
  }

  const TplLock Lock{TPL_NOTIFY};
  const UINTN Capacity = std::exchange(*MapSize, 0);
  ForEachRegion([&](const REGION&) { *MapSize += sizeof(EFI_MEMORY_DESCRIPTOR); });
  if (Capacity < *MapSize) {
    return EFI_BUFFER_TOO_SMALL;
  }
  if (Map == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  ForEachRegion([&](const REGION& Each) { *Map++ = Describe(Each); });
  if (MapKey != nullptr) {
    *MapKey = mMapKey;
  }
  return EFI_SUCCESS;
}

}  // namespace Core
