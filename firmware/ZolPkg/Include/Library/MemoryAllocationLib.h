// The driver phase's pool memory, and the types that own it. An allocation gives null when memory runs out.
#pragma once

#include <Base.h>
#include <Library/BaseMemoryLib.h>
#include <Library/PrintLib.h>
#include <Library/StringLib.h>

#include <algorithm>
#include <memory>
#include <utility>

void* PoolAllocate(UINTN AllocationSize);
void* PoolAllocateZeroed(UINTN AllocationSize);
void* PoolAllocateCopy(UINTN AllocationSize, const void* Buffer);
void* PoolAllocateRuntime(UINTN AllocationSize);
void* PoolAllocateRuntimeCopy(UINTN AllocationSize, const void* Buffer);

// Moves the contents to a new, zeroed block and frees the old one, which may be null. A failure leaves it alone.
void* PoolReallocate(UINTN OldSize, UINTN NewSize, void* OldBuffer);

// Buffer is a block that the caller holds; null is a mistake.
void PoolFree(void* Buffer);
void PagesFree(void* Buffer, UINTN Pages);

struct PoolDeleter {
  template <typename T>
  void operator()(T* Block) const {
    if constexpr (!std::is_void_v<T>) {
      std::destroy_at(Block);
    }
    PoolFree(const_cast<std::remove_const_t<T>*>(Block));
  }
};

// Owns one pool block. `PoolPtr<T[]>` can be indexed, and is for elements that need no destructor.
template <typename T>
using PoolPtr = std::unique_ptr<T, PoolDeleter>;

using PoolString = PoolPtr<CHAR16[]>;
using PoolAsciiString = PoolPtr<CHAR8[]>;

// A record in zeroed pool, with its member initialisers applied.
template <typename T, typename... Arguments>
PoolPtr<T> PoolNew(Arguments&&... Values) {
  void* Block = PoolAllocateZeroed(sizeof(T));
  return PoolPtr<T>{Block == nullptr ? nullptr : new (Block) T{std::forward<Arguments>(Values)...}};
}

// Count zeroed elements.
template <typename T>
PoolPtr<T[]> PoolNewArray(UINTN Count) {
  static_assert(std::is_trivially_destructible_v<T>);
  return PoolPtr<T[]>{Count > MAX_UINTN / sizeof(T) ? nullptr : static_cast<T*>(PoolAllocateZeroed(Count * sizeof(T)))};
}

// Lets a service that allocates its result fill an owner: `Volume->ReadSection(..., OutPtr{Section}, ...)`. The owner
// has the block once the whole statement or condition is evaluated, not earlier.
template <typename Owner>
class OutPtr {
  using Pointer = typename Owner::pointer;

 public:
  explicit OutPtr(Owner& Target) : Target{Target} {}
  OutPtr(const OutPtr&) = delete;
  OutPtr& operator=(const OutPtr&) = delete;
  ~OutPtr() { Target.reset(Untyped != nullptr ? static_cast<Pointer>(Untyped) : Typed); }

  operator Pointer*() { return &Typed; }
  operator void**() requires(!std::is_same_v<Pointer, void*>) { return &Untyped; }

 private:
  Owner& Target;
  Pointer Typed = nullptr;
  void* Untyped = nullptr;
};

inline PoolString StrDuplicate(const CHAR16* String) {
  return PoolString{static_cast<CHAR16*>(PoolAllocateCopy(StrSize(String), String))};
}

inline PoolAsciiString AsciiStrDuplicate(const CHAR8* String) {
  return PoolAsciiString{static_cast<CHAR8*>(PoolAllocateCopy(AsciiStrSize(String), String))};
}

// Formats into a new string that holds the whole text.
inline PoolString PoolVFormat(const CHAR16* Format, PrintArguments Arguments) {
  for (UINTN Capacity = 128;; Capacity *= 4) {
    PoolString Text{static_cast<CHAR16*>(PoolAllocate(Capacity * sizeof(CHAR16)))};
    if (!Text || UnicodeVFormat(Text.get(), Capacity * sizeof(CHAR16), Format, Arguments) < Capacity - 1) {
      return Text;
    }
  }
}

template <typename... Arguments>
PoolString PoolFormat(const CHAR16* Format, Arguments... Values) {
  return PoolVFormat(Format, PackArguments(Values...));
}

// A growing array in pool, which converts to a span. Whatever grows it answers false when memory runs out, and then
// changes nothing. Growing moves the elements as bytes, so they must not point at themselves.
template <typename T>
class PoolVector {
 public:
  PoolVector() = default;
  PoolVector(PoolVector&& Other) noexcept { Swap(Other); }
  PoolVector& operator=(PoolVector Other) noexcept {
    Swap(Other);
    return *this;
  }
  ~PoolVector() { Truncate(0); }

  T* data() const { return static_cast<T*>(Block.get()); }
  UINTN size() const { return Count; }
  bool empty() const { return Count == 0; }
  T* begin() const { return data(); }
  T* end() const { return data() + Count; }
  T& back() const { return data()[Count - 1]; }
  T& operator[](UINTN Index) const { return data()[Index]; }

  [[nodiscard]] bool Append(T Element) {
    if (!Reserve(Count + 1)) {
      return false;
    }
    new (data() + Count++) T{std::move(Element)};
    return true;
  }

  // Elements lies outside this vector.
  [[nodiscard]] bool AppendAll(std::span<const T> Elements) requires std::is_trivially_copyable_v<T> {
    if (!Reserve(Count + Elements.size())) {
      return false;
    }
    CopyMem(end(), Elements.data(), Elements.size_bytes());
    Count += Elements.size();
    return true;
  }

  // New elements are zero.
  [[nodiscard]] bool Resize(UINTN NewCount) {
    if (!Reserve(NewCount)) {
      return false;
    }
    Truncate(NewCount);
    std::uninitialized_value_construct(end(), data() + NewCount);
    Count = NewCount;
    return true;
  }

  void Truncate(UINTN NewCount) {
    while (Count > NewCount) {
      std::destroy_at(data() + --Count);
    }
  }

  void RemoveAt(UINTN Index) {
    std::move(begin() + Index + 1, end(), begin() + Index);
    Truncate(Count - 1);
  }

  template <typename Predicate>
  void RemoveIf(Predicate Matches) {
    Truncate(std::remove_if(begin(), end(), Matches) - begin());
  }

  // Hands the block over, for a caller that frees it with PoolFree. Null when nothing was ever stored.
  T* Release() {
    Count = Capacity = 0;
    return static_cast<T*>(Block.release());
  }

  // Makes room for Wanted elements in all.
  [[nodiscard]] bool Reserve(UINTN Wanted) {
    if (Wanted <= Capacity) {
      return true;
    }
    const UINTN NewCapacity = std::max({Wanted, 2 * Capacity, UINTN{8}});
    PoolPtr<void> NewBlock{NewCapacity > MAX_UINTN / sizeof(T) ? nullptr : PoolAllocate(NewCapacity * sizeof(T))};
    if (!NewBlock) {
      return false;
    }
    CopyMem(NewBlock.get(), Block.get(), Count * sizeof(T));
    Block = std::move(NewBlock);
    Capacity = NewCapacity;
    return true;
  }

 private:
  void Swap(PoolVector& Other) {
    std::swap(Block, Other.Block);
    std::swap(Count, Other.Count);
    std::swap(Capacity, Other.Capacity);
  }

  PoolPtr<void> Block;
  UINTN Count = 0;
  UINTN Capacity = 0;
};
