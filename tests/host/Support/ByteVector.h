// Bytes as a value that an expectation can compare and print.
#pragma once

#include <Base.h>

#include <string>
#include <vector>

using ByteVector = std::vector<UINT8>;

inline ByteVector ToVector(Bytes Data) {
  return {Data.begin(), Data.end()};
}

// With the terminator.
template <typename Character>
ByteVector TextBytes(const Character* Text) {
  return ToVector(BytesAt(Text, (std::char_traits<Character>::length(Text) + 1) * sizeof(Character)));
}
