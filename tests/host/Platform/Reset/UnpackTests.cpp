// The packed boot volume: what the flash builder packs, the reset code gets back.
#include <gtest/gtest.h>

#include <random>

#include "Flash/Pack.h"
#include "Reset/Unpack.h"

namespace {

using Flash::Blob;

constexpr UINT8 UNTOUCHED = 0xA5;

// Unpacks into a buffer with room behind the data, and checks that nothing past what the unpacker may touch changed.
Blob RoundTrip(const Blob& Data) {
  const Blob Packed = Flash::Pack(Data);
  Blob Input = Packed;
  Input.resize(Packed.size() + UNPACK_STEP_SIZE, UNTOUCHED);
  Blob Output(Data.size() + 2 * UNPACK_STEP_SIZE, UNTOUCHED);
  const UINT8* End = Unpack(Input.data(), Output.data());
  EXPECT_EQ(End, Output.data() + Data.size());
  for (UINTN Index = Data.size() + UNPACK_STEP_SIZE; Index < Output.size(); ++Index) {
    EXPECT_EQ(Output[Index], UNTOUCHED) << "at " << Index;
  }
  Output.resize(Data.size());
  return Output;
}

TEST(BootVolume, ComesBackFromItsPackedFormWhateverTheMixOfRepeatsAndLiterals) {
  std::mt19937 Random{7};
  for (const UINTN Size : {0, 1, 63, 64, 65, 4096, 70000}) {
    Blob Data(Size);
    for (UINTN Index = 0; Index < Size; ++Index) {
      // Runs of repeats at every distance from a word to past a step, between stretches of noise.
      const UINTN Distance = 8 + Index / 300 % 70;
      Data[Index] = Index >= Distance && Random() % 16 != 0 ? Data[Index - Distance] : Random();
    }
    EXPECT_EQ(RoundTrip(Data), Data) << Size << " bytes";
  }
  const Blob Zeros(100000);
  EXPECT_EQ(RoundTrip(Zeros), Zeros);
}

}  // namespace
