// The bounded walks over HII packages and IFR opcodes. Both are records that begin with their own type and length.
//
//   for (const HiiPackage Package : PackagesOf(*List)) {
//     for (const IfrOp Op : OpCodesOf(Package)) {
//       if (const auto* Form = Op.As<EFI_IFR_FORM>()) { ... }
#pragma once

#include <Guid/IfrExtension.h>
#include <Uefi/Hii.h>
#include <Uefi/Ifr.h>

#include <optional>

// One record whose length has been checked: it holds at least its header.
template <typename HeaderType>
struct HiiRecord {
  Bytes Data;

  const HeaderType& Header() const { return *reinterpret_cast<const HeaderType*>(Data.data()); }
  // The package type, or the opcode.
  UINT8 Type() const { return Header().Type(); }
  Bytes Body() const { return After<HeaderType>(); }

  // The record as a layout; null when it is of another type or too short.
  template <typename Layout>
  const Layout* As() const {
    static_assert(alignof(Layout) == 1, "records lie at any address");
    const bool Fits = Type() == Layout::Kind && Data.size() >= sizeof(Layout);
    return Fits ? reinterpret_cast<const Layout*>(Data.data()) : nullptr;
  }

  // What follows the layout; empty when the record ends before that.
  template <typename Layout>
  Bytes After() const {
    return Data.size() > sizeof(Layout) ? Data.subspan(sizeof(Layout)) : Bytes{};
  }
};

// The records of an area. The walk ends early at one that is shorter than its header or runs past the area.
template <typename HeaderType>
class HiiRecords {
 public:
  struct Sentinel {};

  class Iterator {
   public:
    explicit Iterator(Bytes Area) : Area{Area}, Length{FirstLength(Area)} {}
    HiiRecord<HeaderType> operator*() const { return {Area.first(Length)}; }
    Iterator& operator++() { return *this = Iterator{Area.subspan(Length)}; }
    bool operator==(Sentinel /*End*/) const { return Length == 0; }
    // The bytes from the current record on. At the end of the walk there are some only if a length was bad.
    Bytes Rest() const { return Area; }

   private:
    static UINTN FirstLength(Bytes Area) {
      if (Area.size() < sizeof(HeaderType)) {
        return 0;
      }
      const UINTN Claimed = reinterpret_cast<const HeaderType*>(Area.data())->Length();
      return Claimed >= sizeof(HeaderType) && Claimed <= Area.size() ? Claimed : 0;
    }

    Bytes Area;
    UINTN Length;
  };

  explicit HiiRecords(Bytes Area) : Area{Area} {}
  Iterator begin() const { return Iterator{Area}; }
  Sentinel end() const { return {}; }

  // Whether the walk ends early. It takes a walk to tell.
  bool Malformed() const {
    Iterator Position = begin();
    while (Position != end()) {
      ++Position;
    }
    return !Position.Rest().empty();
  }

 private:
  Bytes Area;
};

using HiiPackage = HiiRecord<EFI_HII_PACKAGE_HEADER>;
using HiiPackages = HiiRecords<EFI_HII_PACKAGE_HEADER>;
using IfrOp = HiiRecord<EFI_IFR_OP_HEADER>;
using IfrOps = HiiRecords<EFI_IFR_OP_HEADER>;

// Every package of a list, the end package included.
inline HiiPackages PackagesOf(const EFI_HII_PACKAGE_LIST_HEADER& List) {
  const Bytes Whole = BytesAt(&List, List.PackageLength);
  return HiiPackages{Whole.size() > sizeof(List) ? Whole.subspan(sizeof(List)) : Bytes{}};
}

// The opcodes of a forms package; a package of any other type has none.
inline IfrOps OpCodesOf(HiiPackage Package) {
  return IfrOps{Package.Type() == EFI_HII_PACKAGE_FORMS ? Package.Body() : Bytes{}};
}

// The class GUIDs of a FORM_SET opcode. Nothing when the opcode is of another kind, or too short for its fields.
inline std::optional<std::span<const EFI_GUID>> FormSetClassesOf(IfrOp Op) {
  if (Op.As<EFI_IFR_FORM_SET>() == nullptr) {
    return std::nullopt;
  }
  const Bytes Tail = Op.After<EFI_IFR_FORM_SET>();
  if (Tail.empty()) {
    return std::span<const EFI_GUID>{};
  }
  const UINTN Count = Tail.front() & EFI_IFR_CLASS_GUID_COUNT_MASK;
  if (!RangeFits(1, Count * sizeof(EFI_GUID), Tail.size())) {
    return std::nullopt;
  }
  return std::span{reinterpret_cast<const EFI_GUID*>(Tail.data() + 1), Count};
}
