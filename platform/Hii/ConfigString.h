// Takes configuration strings apart:
//
//   GUID=<hex>&NAME=<hex>&PATH=<hex>[&ALTCFG=<hex>]    the header
//   &OFFSET=<hex>&WIDTH=<hex>[&VALUE=<hex>]            any number of block elements; a response has the values
#pragma once

#include <Base.h>

#include <optional>

namespace Hii {

// A run of hexadecimal digits of either case, the most significant first.
struct HEX_DIGITS {
  std::span<const CHAR16> Digits;

  // Byte 0 is the least significant; those beyond the digits are zero.
  UINT8 Byte(UINTN Index) const;
  // Nothing without digits, or beyond 64 bits.
  std::optional<UINT64> Number() const;
  // Whether the digits spell out the little-endian units one after the other.
  bool Spell(Bytes Units, UINTN UnitSize) const;
};

struct CONFIG_HEADER {
  HEX_DIGITS Guid;
  HEX_DIGITS Name;
  HEX_DIGITS Path;
  std::optional<HEX_DIGITS> AltConfig;
};

struct BLOCK_ELEMENT {
  UINTN Offset;
  UINTN Width;  // the sum of the two does not wrap
  HEX_DIGITS Value;
};

// A step that fails gives nothing, and leaves the position where it was.
class ConfigReader {
 public:
  explicit ConfigReader(const CHAR16* Text) : Next{Text} {}

  std::optional<CONFIG_HEADER> Header();
  std::optional<BLOCK_ELEMENT> RequestElement();
  std::optional<BLOCK_ELEMENT> ResponseElement();

  // Whether the elements of this header are used up: nothing follows but a bare '&', or another header.
  bool AtSectionEnd() const;
  void SkipSection();

  const CHAR16* Position() const { return Next; }
  // At the end of a section: the next header, or the terminator.
  const CHAR16* PastSection() const { return *Next == u'&' ? Next + 1 : Next; }

 private:
  std::optional<HEX_DIGITS> Field(const CHAR16* Key);
  std::optional<UINT64> NumberField(const CHAR16* Key);

  const CHAR16* Next;
};

}  // namespace Hii
