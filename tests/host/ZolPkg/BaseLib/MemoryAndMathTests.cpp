// Copying, filling and comparing memory, bit arithmetic, and the bounded reader.
#include <Library/BaseMemoryLib.h>
#include <Library/ByteReader.h>
#include <Library/MathLib.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "Support/Assertions.h"

namespace {

using testing::ElementsAre;

std::vector<UINT8> Counting(UINTN Size) {
  std::vector<UINT8> Data(Size);
  std::iota(Data.begin(), Data.end(), 1);
  return Data;
}

TEST(Memory, CopiesAndFillsAreExactForAnyLengthAlignmentAndOverlap) {
  for (const UINTN Length : {0, 1, 7, 8, 9, 63, 64, 65, 141}) {
    for (UINTN Destination = 0; Destination <= 20; ++Destination) {
      std::vector<UINT8> Ours = Counting(170);
      std::vector<UINT8> Reference = Ours;
      CopyMem(&Ours[Destination], &Ours[10], Length);
      std::memmove(&Reference[Destination], &Reference[10], Length);
      ASSERT_EQ(Ours, Reference);
      SetMem(&Ours[Destination], Length, 0xA5);
      std::memset(&Reference[Destination], 0xA5, Length);
      ASSERT_EQ(Ours, Reference);
    }
  }
  UINT16 Words[6]{};
  FillMem16(Words, 10, 0x1234);
  EXPECT_THAT(Words, ElementsAre(0x1234, 0x1234, 0x1234, 0x1234, 0x1234, 0));
  UINT32 DoubleWords[4]{};
  FillMem32(DoubleWords, 12, 0x1234'5678);
  EXPECT_THAT(DoubleWords, ElementsAre(0x1234'5678, 0x1234'5678, 0x1234'5678, 0));
}

TEST(Memory, ComparisonReadsNothingBehindTheFirstDifference) {
  const std::vector<UINT8> Short{1, 0xFF};
  EXPECT_EQ(DiffMem(Short.data(), Counting(32).data(), 32), 0xFF - 2);
  EXPECT_EQ(DiffMem("abc", "abd", 3), -1);
  EXPECT_EQ(DiffMem(nullptr, "abd", 0), 0);
}

// Equality reads words, the last of them overlapping the one before; a difference anywhere must tell.
TEST(Memory, EqualityFindsADifferenceAtEveryPlace) {
  for (const UINTN Length : {0, 1, 7, 8, 9, 15, 16, 17, 30}) {
    const std::vector<UINT8> Left = Counting(Length);
    EXPECT_TRUE(BytesEqual(Left, Counting(Length)));
    EXPECT_FALSE(BytesEqual(Left, Counting(Length + 1)));
    for (UINTN Place = 0; Place < Length; ++Place) {
      std::vector<UINT8> Right = Left;
      Right[Place] ^= 0x40;
      EXPECT_FALSE(BytesEqual(Left, Right)) << Length << " bytes, differing at " << Place;
    }
  }
}

TEST(Memory, GuidIsFoundOnlyAtWholeSteps) {
  constexpr EFI_GUID WANTED = "04030201-0605-0807-090A-0B0C0D0E0F10"_guid;
  alignas(4) UINT8 Buffer[48]{};
  CopyMem(Buffer + 8, Counting(16).data(), 16);
  EXPECT_EQ(GuidFindInBuffer(Buffer, sizeof(Buffer), &WANTED), nullptr);
  GuidCopy(reinterpret_cast<EFI_GUID*>(Buffer + 32), &WANTED);
  EXPECT_EQ(AddressOf(GuidFindInBuffer(Buffer, sizeof(Buffer), &WANTED)), AddressOf(Buffer + 32));
}

TEST(Math, BitFieldsScansAndSums) {
  EXPECT_EQ(ExtractBits64(MAX_UINT64, 0, 63), MAX_UINT64);
  EXPECT_EQ(ExtractBits32(0xABCD, 4, 7), 0xCU);
  EXPECT_EQ(ReplaceBits64(0xFF, 4, 7, 0x1A), 0xAFU);
  EXPECT_EQ(AndBits64(0xFF, 0, 3, 0x5), 0xF5U);
  EXPECT_EQ(HighestSetBit32(0), -1);
  EXPECT_EQ(HighestSetBit32(0x8000'0000), 31);
  EXPECT_EQ(LowestSetBit32(0), -1);
  EXPECT_EQ(CheckSum8(Counting(3).data(), 3), 0xFA);
  EXPECT_EQ(Crc32(BytesAt("123456789", 9)), 0xCBF4'3926);
}

TEST(Math, CallersMistakesAreAsserted) {
  UINT16 Words[2];
  EXPECT_ASSERTS(RShiftU64(1, 64), "Count < 64");
  EXPECT_ASSERTS(DivU64x32(1, 0), "Divisor != 0");
  EXPECT_ASSERTS(ExtractBits32(1, 0, 32), "EndBit < 32");
  EXPECT_ASSERTS(ClearMem(nullptr, 1), "!(Buffer == ((void *) 0) && Length > 0)");
  EXPECT_ASSERTS(FillMem16(Words, 3, 0), "(Length & (sizeof (Value) - 1)) == 0");
}

TEST(ByteReader, YieldsNothingOnceItHasOverrun) {
  const std::vector<UINT8> Data{0x34, 0x12, 'a', 0, 0, 1, 0, 0, 7, 8, 9};
  ByteReader Reader{Data};
  EXPECT_EQ(Reader.Read<BigEndian<UINT16>>(), 0x3412);
  EXPECT_EQ(Reader.Ucs2String().size(), 6U);
  EXPECT_FALSE(Reader.Overran());
  EXPECT_TRUE(Reader.AsciiString().empty());
  Reader.Seek(0);
  EXPECT_EQ(Reader.Read<UINT8>(), 0);
  EXPECT_TRUE(Reader.Overran());

  EXPECT_EQ(ReadAt<UINT16>(Data, 9), 0x0908);
  EXPECT_EQ(ReadAt<UINT16>(Data, 10), std::nullopt);
  EXPECT_EQ(ReadAt<UINT16>(Data, MAX_UINTN), std::nullopt);
}

}  // namespace
