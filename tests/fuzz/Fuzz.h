// What a fuzz target consists of, and how an input is taken apart.
//
// A finding is a crash, a sanitizer's report, a failed assertion of the firmware, a hang or a failed EXPECT.
#pragma once

#include <Base.h>

#include <vector>

namespace Fuzz {

using Blob = std::vector<UINT8>;

// Each target defines these three.

// Runs once, and builds the machine that every input finds.
void Prepare();

// Sound inputs for the fuzzer to start from. Making them leaves the machine as it is.
std::vector<Blob> Seeds();

// Whatever it changes in memory is undone afterwards, so it need not tidy up.
void Run(Bytes Input);

// An input that is a list has a mark between its pieces. Unlike a length, that survives bytes being put in or taken
// out. There is always at least one piece, and each lies in a block of exactly its size, for the sanitizer to watch.
std::vector<Blob> Pieces(Bytes Input);
Blob Joined(const std::vector<Blob>& Pieces);

Blob Concatenated(std::initializer_list<Bytes> Parts);

// Has the sanitizer check that the bytes can be read.
void Touch(Bytes Data);

// Sets up a fixture of the host tests, for good.
template <typename Fixture, typename... Options>
Fixture& Start(const Options&... Chosen) {
  struct Started : Fixture {
    explicit Started(const Options&... Chosen) : Fixture{Chosen...} {}
    void TestBody() override {}
  };
  return *new Started{Chosen...};
}

}  // namespace Fuzz
