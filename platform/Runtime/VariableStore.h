// Variables packed one behind the other in a fixed piece of memory.
//
// The memory holds no pointer, so it can be found again after a reset or at another address. Variables keep the order
// in which they were made. A little room is held for those without which the machine has no console or nothing to boot,
// so that no others can crowd them out.
#pragma once

#include <Base.h>

namespace Runtime {

// Followed by the name with its terminator, and then by the value.
struct [[gnu::packed]] VARIABLE {
  EFI_GUID Vendor;
  UINT32 Attributes;
  UINT32 NameSize;
  UINT32 DataSize;

  [[nodiscard]] Bytes Name() const { return BytesAt(this + 1, NameSize); }
  [[nodiscard]] Bytes Data() const { return BytesAt(Name().data() + NameSize, DataSize); }
  [[nodiscard]] UINTN Size() const { return sizeof(VARIABLE) + NameSize + DataSize; }

  // Whether it has that name, with its terminator, and vendor.
  [[nodiscard]] bool Is(Bytes OtherName, const EFI_GUID& OtherVendor) const;
};

class VariableStore {
 public:
  // Takes the memory over with the non-volatile variables that it holds, or with none when they are not sound.
  static VariableStore& Open(MutableBytes Memory);
  static VariableStore& Format(MutableBytes Memory);

  // Both give null at the end.
  VARIABLE* First() { return At(0); }
  VARIABLE* After(const VARIABLE& Variable) { return At(OffsetOf(Variable) + Variable.Size()); }

  VARIABLE* Find(Bytes Name, const EFI_GUID& Vendor);

  // These answer out-of-resources, and change nothing, when the store is too full.
  EFI_STATUS Add(Bytes Name, const EFI_GUID& Vendor, UINT32 Attributes, Bytes Data);
  // Keeps the first Kept bytes of the value, and puts Data in place of the others.
  EFI_STATUS Rewrite(VARIABLE& Variable, UINTN Kept, Bytes Data);

  void Remove(VARIABLE& Variable);

  [[nodiscard]] UINTN Capacity() const { return Room; }
  // By how many bytes a variable can grow. Without a name, any for which no room is held.
  UINTN RoomFor(Bytes Name = {}, const EFI_GUID& Vendor = ZERO_GUID);

 private:
  static constexpr UINT32 SIGNATURE = Signature32("QVar");

  UINT8* Records() { return reinterpret_cast<UINT8*>(this + 1); }
  VARIABLE* At(UINTN Offset) { return Offset < Used ? reinterpret_cast<VARIABLE*>(Records() + Offset) : nullptr; }
  UINTN OffsetOf(const VARIABLE& Variable) { return AddressOf(&Variable) - AddressOf(Records()); }
  bool IsSound(UINTN MemorySize);
  // Whether Needed bytes fit once Freed bytes of a variable with that name are given up.
  bool HasRoom(UINTN Needed, UINTN Freed, Bytes Name, const EFI_GUID& Vendor);
  void Splice(UINTN Offset, UINTN OldSize, Bytes Replacement);

  UINT32 Signature;
  UINT32 Room;
  UINT32 Used;
};

}  // namespace Runtime
