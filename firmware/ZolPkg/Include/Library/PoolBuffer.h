// Pool memory that knows its size, and the two-call size probe that fills it.
#pragma once

#include <Library/MemoryAllocationLib.h>

// A zero character that Size does not count follows the bytes, so that they can be read as a string whatever they hold.
class PoolBuffer {
 public:
  PoolBuffer() = default;
  // Zero-filled; false when the pool ran out.
  explicit PoolBuffer(UINTN Size);

  explicit operator bool() const { return Block != nullptr; }
  [[nodiscard]] UINT8* Data() const { return Block.get(); }
  [[nodiscard]] UINTN Size() const { return Block ? Used : 0; }
  [[nodiscard]] MutableBytes View() const { return {Data(), Size()}; }

  // The record at the start; null when there are too few bytes for one.
  template <typename T>
  [[nodiscard]] T* As() const {
    return Size() >= sizeof(T) ? reinterpret_cast<T*>(Data()) : nullptr;
  }

  // As many whole elements as the bytes hold.
  template <typename T>
  [[nodiscard]] std::span<T> Elements() const {
    return {reinterpret_cast<T*>(Data()), Size() / sizeof(T)};
  }

  // Null without a block.
  template <typename Char = CHAR8>
  [[nodiscard]] Char* Text() const {
    return reinterpret_cast<Char*>(Data());
  }

  // Hands the block over under another type.
  template <typename T>
  [[nodiscard]] PoolPtr<T> Take() {
    return PoolPtr<T>{reinterpret_cast<std::remove_extent_t<T>*>(Block.release())};
  }

  // Replaces the contents by what a service gives that answers buffer-too-small with the size it needs. The getter is
  // called as `Get(UINTN* Size, void* Buffer)`, first with a size of 0 and Scratch, which is for services that refuse
  // a null buffer even then. Any other first answer is returned as it is, and every failure leaves no block.
  template <typename Getter>
  EFI_STATUS Fill(const Getter& Get, void* Scratch = nullptr) {
    return FillFrom(Scratch, &Get, [](const void* Context, UINTN* Size, void* Buffer) -> EFI_STATUS {
      return (*static_cast<const Getter*>(Context))(Size, Buffer);
    });
  }

 private:
  EFI_STATUS FillFrom(void* Scratch, const void* Context,
                      EFI_STATUS (*Get)(const void* Context, UINTN* Size, void* Buffer));

  PoolPtr<UINT8> Block;
  UINTN Used = 0;
};
