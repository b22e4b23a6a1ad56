// Our own IFR opcodes, carried in GUID opcodes: labels, front-page banners, and the class of a form set.
#pragma once

#include <Uefi/Ifr.h>

inline constexpr EFI_GUID IFR_EXTENSION_GUID = "0F0B1735-87A0-4193-B266-538C38AF48CE"_guid;

inline constexpr UINT8 IFR_EXT_OP_LABEL = 0;
inline constexpr UINT8 IFR_EXT_OP_BANNER = 1;
inline constexpr UINT8 IFR_EXT_OP_CLASS = 3;
inline constexpr UINT8 IFR_EXT_OP_SUBCLASS = 4;

// Older form compilers mark a numeric question whose offset is really the name of its value.
inline constexpr EFI_GUID IFR_LEGACY_EXTENSION_GUID = "6C1D52A7-3B94-4E08-9F61-D47A20C5E8B3"_guid;
inline constexpr UINT8 IFR_LEGACY_OP_VAR_EQ_NAME = 1;

struct [[gnu::packed]] IFR_EXT_HEADER {
  static constexpr UINT8 Kind = EFI_IFR_GUID_OP;
  EFI_IFR_OP_HEADER Header;
  EFI_GUID Guid;
  UINT8 ExtendOpCode;

  // The start of one of the records below.
  template <typename Record>
  static constexpr IFR_EXT_HEADER Of() {
    return {EFI_IFR_OP_HEADER::Of(Kind, sizeof(Record), false), IFR_EXTENSION_GUID, Record::Extension};
  }
  constexpr bool Is(const EFI_GUID& Family, UINT8 Extension) const {
    return Guid == Family && ExtendOpCode == Extension;
  }
};
static_assert(sizeof(IFR_EXT_HEADER) == 19);

// The label that by custom closes the part of a form that is filled at run time.
inline constexpr UINT16 IFR_LABEL_END = 0xFFFF;

struct [[gnu::packed]] IFR_EXT_LABEL {
  static constexpr UINT8 Extension = IFR_EXT_OP_LABEL;
  IFR_EXT_HEADER Head;
  UINT16 Number;
};
static_assert(sizeof(IFR_EXT_LABEL) == 21);

inline constexpr UINT8 IFR_BANNER_ALIGN_LEFT = 0;
inline constexpr UINT8 IFR_BANNER_ALIGN_CENTER = 1;
inline constexpr UINT8 IFR_BANNER_ALIGN_RIGHT = 2;

struct [[gnu::packed]] IFR_EXT_BANNER {
  static constexpr UINT8 Extension = IFR_EXT_OP_BANNER;
  IFR_EXT_HEADER Head;
  EFI_STRING_ID Title;
  UINT16 LineNumber;
  UINT8 Alignment;
};
static_assert(sizeof(IFR_EXT_BANNER) == 24);

struct [[gnu::packed]] IFR_EXT_CLASS {
  static constexpr UINT8 Extension = IFR_EXT_OP_CLASS;
  IFR_EXT_HEADER Head;
  UINT16 Class;
};
static_assert(sizeof(IFR_EXT_CLASS) == 21);

inline constexpr UINT16 IFR_SUBCLASS_FRONT_PAGE = 2;

struct [[gnu::packed]] IFR_EXT_SUBCLASS {
  static constexpr UINT8 Extension = IFR_EXT_OP_SUBCLASS;
  IFR_EXT_HEADER Head;
  UINT16 SubClass;
};
static_assert(sizeof(IFR_EXT_SUBCLASS) == 21);
