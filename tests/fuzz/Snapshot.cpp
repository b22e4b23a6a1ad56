#include "Snapshot.h"

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>

#include <cstring>
#include <vector>

#include "Host/Machine.h"

// From Snapshot.ld.
extern "C" UINT8 gGlobalsStart[], gGlobalsEnd[];

namespace Fuzz {
namespace {

constexpr UINTN HOST_PAGE_SIZE = 4_KiB;

UINT8* Reserve(UINTN Size) {
  return static_cast<UINT8*>(
      mmap(nullptr, Size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0));
}

// The sanitizer would object to the guard zones in what is copied.
void CopyUnchecked(UINT8* To, const UINT8* From, UINTN Count) {
  asm volatile("rep movsb" : "+D"(To), "+S"(From), "+c"(Count) : : "memory");
}

// Where the sanitizer notes which of these bytes may be used.
MutableBytes ShadowOf(Bytes Memory) {
  std::size_t Scale = 0, Offset = 0;
  __asan_get_shadow_mapping(&Scale, &Offset);
  return MutableBytesAt(PointerTo((AddressOf(Memory.data()) >> Scale) + Offset), Memory.size() >> Scale);
}

// A heap in one piece. Blocks follow each other between guard zones, and a freed one is never used again.
struct ARENA {
  static constexpr UINTN SIZE = 1_GiB;
  static constexpr UINTN GUARD = 32;

  UINT8* Base;
  UINTN Used;
  bool IsActive;

  bool Holds(const void* Block) const { return Base != nullptr && AddressOf(Block) - AddressOf(Base) < SIZE; }

  // The block's size is kept in the guard zone before it.
  [[gnu::no_sanitize_address]] void* Allocate(UINTN Size) {
    const UINTN Taken = GUARD + AlignUp(Size, GUARD);
    if (Size >= SIZE || Taken + GUARD > SIZE - Used) {
      Host::Die("a gibibyte has been allocated");
    }
    UINT8* Block = Base + Used + GUARD;
    __asan_poison_memory_region(Base + Used, Taken + GUARD);
    __asan_unpoison_memory_region(Block, Size);
    reinterpret_cast<UINTN*>(Block)[-1] = Size;
    Used += Taken;
    return std::memset(Block, 0xBE, std::min(Size, HOST_PAGE_SIZE));
  }

  [[gnu::no_sanitize_address]] static void Free(void* Block) {
    const UINTN Size = static_cast<UINTN*>(Block)[-1];
    if (__asan_region_is_poisoned(Block, Size) != nullptr) {
      Host::Die("a block is freed twice");
    }
    __asan_poison_memory_region(Block, Size);
  }
};

struct REGION {
  MutableBytes Live;
  bool IsSparse = false;
  UINT8* Saved = Reserve(Live.size());
  std::vector<UINT8> Resident = std::vector<UINT8>(IsSparse ? Live.size() / HOST_PAGE_SIZE : 0);

  // Of the guest's memory only the few pages that were ever touched are copied.
  void Copy(UINT8* To, const UINT8* From) {
    if (!IsSparse) {
      CopyUnchecked(To, From, Live.size());
      return;
    }
    mincore(Live.data(), Live.size(), Resident.data());
    const std::string_view Flags{reinterpret_cast<const char*>(Resident.data()), Resident.size()};
    for (UINTN Page = Flags.find('\1'); Page != std::string_view::npos; Page = Flags.find('\1', Page + 1)) {
      CopyUnchecked(To + Page * HOST_PAGE_SIZE, From + Page * HOST_PAGE_SIZE, HOST_PAGE_SIZE);
    }
  }
};

ARENA mArena;
std::vector<REGION> mRegions;

void RunInArena(const std::function<void()>& Code) {
  mArena.IsActive = true;
  Code();
  mArena.IsActive = false;
}

}  // namespace

void RunAndTakeSnapshot(const std::function<void()>& Code) {
  mArena.Base = Reserve(ARENA::SIZE);
  RunInArena(Code);

  const MutableBytes Heap{mArena.Base, mArena.Used};
  mRegions = {{{gGlobalsStart, gGlobalsEnd}}, {Heap}, {ShadowOf(Heap)}};
  for (const auto& [Start, End] : Host::gMachine.Memory) {
    mRegions.push_back({MutableBytesAt(PointerTo(Start), End - Start), /*IsSparse=*/true});
  }
  for (REGION& Region : mRegions) {
    Region.Copy(Region.Saved, Region.Live.data());
  }
}

void RunAndRestoreSnapshot(const std::function<void()>& Code) {
  const UINTN Used = mArena.Used;
  RunInArena(Code);
  mArena.Used = Used;
  for (REGION& Region : mRegions) {
    Region.Copy(Region.Live.data(), Region.Saved);
  }
}

}  // namespace Fuzz

using Fuzz::mArena;

void* operator new(std::size_t Size) {
  return mArena.IsActive ? mArena.Allocate(Size) : std::malloc(Size);
}

// A block from before the arena's time stays, because a restored global points to it again.
void operator delete(void* Block) noexcept {
  if (mArena.Holds(Block)) {
    Fuzz::ARENA::Free(Block);
  } else if (!mArena.IsActive) {
    std::free(Block);
  }
}

// The sanitizer has its own version of each other form, which would not call the two above.
void* operator new(std::size_t Size, const std::nothrow_t&) noexcept {
  return operator new(Size);
}
void* operator new[](std::size_t Size) {
  return operator new(Size);
}
void operator delete(void* Block, std::size_t) noexcept {
  operator delete(Block);
}
void operator delete[](void* Block) noexcept {
  operator delete(Block);
}
