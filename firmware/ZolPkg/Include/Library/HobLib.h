// Reading the list of hand-off blocks, in either phase.
#pragma once

#include <Pi/Hob.h>

// The head of the list. Each phase's HOB library supplies it.
EFI_HOB_HANDOFF_INFO_TABLE* HobListGet();

inline EFI_BOOT_MODE BootModeFromHob() {
  return HobListGet()->BootMode;
}

// The block behind this one, which may be the end of the list.
inline EFI_HOB_GENERIC_HEADER* HobAfter(const void* Hob) {
  return PointerTo<EFI_HOB_GENERIC_HEADER>(AddressOf(Hob) + static_cast<const EFI_HOB_GENERIC_HEADER*>(Hob)->HobLength);
}

// The searches begin with HobStart itself, and give null at the end of the list.
EFI_HOB_GENERIC_HEADER* HobNextOfType(EFI_HOB_TYPE Type, const void* HobStart);
EFI_HOB_GUID_TYPE* HobNextGuid(const EFI_GUID& Guid, const void* HobStart);

inline EFI_HOB_GUID_TYPE* HobFirstGuid(const EFI_GUID& Guid) {
  return HobNextGuid(Guid, HobListGet());
}

// The data of a GUID block, with the padding that rounds it up to eight bytes.
inline MutableBytes GuidHobData(EFI_HOB_GUID_TYPE& Hob) {
  return MutableBytesAt(&Hob + 1, Hob.Header.HobLength - sizeof(Hob));
}

// The blocks of one type: `for (auto& Resource : HobsOf<EFI_HOB_RESOURCE_DESCRIPTOR>())`. The loop also meets blocks
// that its body adds.
template <typename Hob>
class HobsOf {
 public:
  explicit HobsOf(const void* HobStart = HobListGet()) : Current{HobNextOfType(Hob::Type, HobStart)} {}

  HobsOf begin() const { return *this; }
  std::nullptr_t end() const { return nullptr; }
  bool operator==(std::nullptr_t) const { return Current == nullptr; }
  Hob& operator*() const { return *reinterpret_cast<Hob*>(Current); }
  void operator++() { Current = HobNextOfType(Hob::Type, HobAfter(Current)); }

 private:
  EFI_HOB_GENERIC_HEADER* Current;
};
