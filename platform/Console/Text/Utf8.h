// A UCS-2 character in UTF-8.
#pragma once

#include <Base.h>

#include <string_view>

namespace Console {

struct UTF8 {
  std::array<CHAR8, 3> Units;
  UINT8 Length;

  [[nodiscard]] constexpr std::string_view View() const { return {Units.data(), Length}; }
};

constexpr UTF8 ToUtf8(CHAR16 Character) {
  const auto Lead = [&](int Mark, int Shift) { return static_cast<CHAR8>(Mark | Character >> Shift); };
  const auto Tail = [&](int Shift) { return static_cast<CHAR8>(0x80 | (Character >> Shift & 0x3F)); };
  if (Character < 0x80) {
    return {{Lead(0, 0)}, 1};
  }
  return Character < 0x800 ? UTF8{{Lead(0xC0, 6), Tail(0)}, 2} : UTF8{{Lead(0xE0, 12), Tail(6), Tail(0)}, 3};
}

}  // namespace Console
