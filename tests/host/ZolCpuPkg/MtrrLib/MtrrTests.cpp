// Range registers, judged by the cache type that a processor would take from them.
#include <Library/DebugLib.h>
#include <Library/MtrrLib.h>

#include <random>

#include "Host/Machine.h"
#include "Support/Assertions.h"
#include "Support/RangeRegisters.h"

namespace {

using Host::gMachine;
using testing::HasSubstr;

struct Mtrr : testing::Test {
  Mtrr() { EquipRangeRegisters(); }

  static std::vector<UINT64> FirstTwoPairs() {
    return {gMachine.Msrs[0x200], gMachine.Msrs[0x201], gMachine.Msrs[0x202], gMachine.Msrs[0x203]};
  }
};

TEST_F(Mtrr, LowMemoryTakesTheFewestPairsAndASumOnATie) {
  const std::pair<UINT64, std::vector<UINT64>> Cases[] = {
      {256_MiB, {6, 0xFF'F000'0800, 0, 0}},
      {3_GiB, {6, 0xFF'8000'0800, 0x8000'0006, 0xFF'C000'0800}},
      {3584_MiB, {6, 0xFF'0000'0800, 0xE000'0000, 0xFF'E000'0800}},
  };
  for (const auto& [Top, Pairs] : Cases) {
    EquipRangeRegisters();
    EXPECT_SUCCESS(MtrrSetMemoryAttribute(1_MiB, Top - 1_MiB, MTRR_WRITE_BACK));
    EXPECT_EQ(FirstTwoPairs(), Pairs);
    EXPECT_EQ(gMachine.Msrs[0x2FF], 0xC00U);
  }
}

// Quennet asks for its RAM below 4 GiB from 1 MiB up, which the first megabyte joins. Its six pairs make that either a
// sum of blocks, one for each set bit of the size, or the next power of two with the difference carved out uncached.
TEST_F(Mtrr, LowMemoryStaysUncachedWhereNeitherASumNorACarvedBlockFitsSixPairs) {
  std::vector<UINT64> Uncached;
  std::vector<UINT64> NeitherFits;
  for (UINT64 Top = 16_MiB; Top < 3584_MiB; Top += 1_MiB) {
    EquipRangeRegisters();
    const EFI_STATUS Status = MtrrSetMemoryAttribute(1_MiB, Top - 1_MiB, MTRR_WRITE_BACK);
    const bool Cached = !EFI_ERROR(Status);
    // Where the blocks of either form begin and end.
    for (UINT64 Block = 1_MiB; Block < Top; Block *= 2) {
      for (const UINT64 Address : {Block, Top - Block, Top - 1}) {
        ASSERT_EQ(ProcessorCacheTypeAt(Address), Cached ? MTRR_WRITE_BACK : MTRR_UNCACHEABLE) << Top << ' ' << Address;
      }
    }
    ASSERT_EQ(ProcessorCacheTypeAt(Top), MTRR_UNCACHEABLE) << Top;
    if (!Cached) {
      ASSERT_EQ(Status, EFI_OUT_OF_RESOURCES);
      Uncached.push_back(Top / 1_MiB);
    }
    if (std::popcount(Top) > 6 && 1 + std::popcount(std::bit_ceil(Top) - Top) > 6) {
      NeitherFits.push_back(Top / 1_MiB);
    }
  }
  EXPECT_EQ(Uncached, NeitherFits);
  EXPECT_EQ(Uncached.size(), 196U);
  EXPECT_EQ(Uncached.front(), 2111U);
  EXPECT_THAT(Uncached, testing::Contains(2143U));
}

TEST_F(Mtrr, EveryAddressGetsTheTypeAskedForOrNothingIsProgrammed) {
  constexpr UINT64 STEP = 32_MiB;
  std::mt19937 Random{1};
  int Refusals = 0;
  for (int Round = 0; Round < 150; ++Round) {
    EquipRangeRegisters();
    const UINT64 Base = (1 + Random() % 100) * STEP;
    const UINT64 End = Base + (1 + Random() % 150) * STEP;
    const EFI_STATUS Status = MtrrSetMemoryAttribute(Base, End - Base, MTRR_WRITE_BACK);
    if (EFI_ERROR(Status)) {
      ASSERT_EQ(Status, EFI_OUT_OF_RESOURCES);
      ASSERT_EQ(ProgrammedPairCount(), 0U);
      ++Refusals;
      continue;
    }
    ASSERT_LE(ProgrammedPairCount(), 6U);
    for (UINT64 Address = STEP; Address < 9_GiB; Address += STEP) {
      const UINT32 Expected = Address >= Base && Address < End ? MTRR_WRITE_BACK : MTRR_UNCACHEABLE;
      ASSERT_EQ(ProcessorCacheTypeAt(Address), Expected) << std::hex << Base << ' ' << End << ' ' << Address;
      ASSERT_EQ(MtrrCacheTypeAt(Address), Expected);
    }
  }
  EXPECT_THAT(Refusals, testing::AllOf(testing::Gt(0), testing::Lt(75)));
}

TEST_F(Mtrr, TheFirstMegabyteIsSetInWholeUnits) {
  EXPECT_SUCCESS(MtrrSetMemoryAttribute(0x7'0000, 0x5'9000, MTRR_WRITE_PROTECTED));
  for (UINT64 Address = 0; Address < 1_MiB; Address += 4_KiB) {
    const UINT32 Expected = Address >= 0x7'0000 && Address < 0xC'9000 ? MTRR_WRITE_PROTECTED : MTRR_UNCACHEABLE;
    ASSERT_EQ(ProcessorCacheTypeAt(Address), Expected);
    ASSERT_EQ(MtrrCacheTypeAt(Address), Expected);
  }
  EXPECT_EQ(ProgrammedPairCount(), 0U);
  EXPECT_EQ(MtrrSetMemoryAttribute(0x8'0000, 0x2000, MTRR_WRITE_BACK), EFI_UNSUPPORTED);
  EXPECT_EQ(MtrrSetMemoryAttribute(0x8'1000, 0x4000, MTRR_WRITE_BACK), EFI_UNSUPPORTED);
}

TEST_F(Mtrr, RangesMergeReplaceAndOverlap) {
  const struct {
    UINT64 Base;
    UINT64 Length;
    MTRR_CACHE_TYPE Type;
    EFI_STATUS Status;
    UINTN Pairs;
    MTRR_CACHE_TYPE TypeAtBase;
  } Steps[] = {
      {1_GiB, 512_MiB, MTRR_WRITE_BACK, EFI_SUCCESS, 1, MTRR_WRITE_BACK},
      {1_GiB, 4_MiB, MTRR_WRITE_BACK, EFI_SUCCESS, 1, MTRR_WRITE_BACK},
      {1280_MiB, 768_MiB, MTRR_WRITE_BACK, EFI_SUCCESS, 1, MTRR_WRITE_BACK},
      {1_GiB, 4_MiB, MTRR_WRITE_COMBINING, EFI_ACCESS_DENIED, 1, MTRR_WRITE_BACK},
      {1_GiB, 4_MiB, MTRR_WRITE_THROUGH, EFI_SUCCESS, 2, MTRR_WRITE_THROUGH},
      {1536_MiB, 4_MiB, MTRR_UNCACHEABLE, EFI_SUCCESS, 3, MTRR_UNCACHEABLE},
      {3_GiB, 4_MiB, MTRR_WRITE_COMBINING, EFI_SUCCESS, 4, MTRR_WRITE_COMBINING},
      {3_GiB, 4_MiB, MTRR_UNCACHEABLE, EFI_SUCCESS, 3, MTRR_UNCACHEABLE},
      {3_GiB, 0, MTRR_WRITE_BACK, EFI_INVALID_PARAMETER, 3, MTRR_UNCACHEABLE},
      {3_GiB, 100, MTRR_WRITE_BACK, EFI_UNSUPPORTED, 3, MTRR_UNCACHEABLE},
      {1024_GiB, 4_MiB, MTRR_WRITE_BACK, EFI_UNSUPPORTED, 3, MTRR_UNCACHEABLE},
  };
  for (const auto& Step : Steps) {
    SCOPED_TRACE(&Step - Steps);
    EXPECT_EQ(MtrrSetMemoryAttribute(Step.Base, Step.Length, Step.Type), Step.Status);
    EXPECT_EQ(ProgrammedPairCount(), Step.Pairs);
    EXPECT_EQ(MtrrCacheTypeAt(Step.Base), Step.TypeAtBase);
  }
}

TEST_F(Mtrr, RegistersChangeOnlyWithCachesAndInterruptsOff) {
  gMachine.InterruptsEnabled = true;
  gMachine.Cr4 = 0xA0;
  gMachine.OnMsrWrite = [](UINT32 Index, UINT64) {
    EXPECT_TRUE(!gMachine.InterruptsEnabled && gMachine.Cr0 == 1 << 30 && gMachine.Cr4 == 0x20);
    EXPECT_TRUE(Index == 0x2FF || gMachine.Msrs[0x2FF] == 0);
  };
  EXPECT_SUCCESS(MtrrSetMemoryAttribute(0, 3_GiB, MTRR_WRITE_BACK));
  EXPECT_TRUE(gMachine.InterruptsEnabled && gMachine.Cr0 == 0 && gMachine.Cr4 == 0xA0);
}

TEST_F(Mtrr, OlderProcessorsHave36BitsOrNoRegisters) {
  gMachine.Cpuid[0x8000'0000].Eax = 0x8000'0007;
  EXPECT_SUCCESS(MtrrSetMemoryAttribute(1_GiB, 1_GiB, MTRR_WRITE_BACK));
  EXPECT_EQ(gMachine.Msrs[0x201], 0xF'C000'0800U);
  gMachine.Cpuid[1].Edx = 0;
  EXPECT_EQ(MtrrSetMemoryAttribute(2_GiB, 1_GiB, MTRR_WRITE_BACK), EFI_UNSUPPORTED);
}

TEST_F(Mtrr, TheTraceListsTheRanges) {
  MtrrSetMemoryAttribute(0, 640_KiB, MTRR_WRITE_BACK);
  EXPECT_EQ(gMachine.DebugLog, "");
  PcdDebugLevelMask |= ERRLVL_CACHE;
  MtrrSetMemoryAttribute(1_MiB, 3583_MiB, MTRR_WRITE_BACK);
  EXPECT_THAT(gMachine.DebugLog, HasSubstr("WB:0000000000000000-000000000009FFFF\r\n"
                                           "UC:00000000000A0000-00000000000FFFFF\r\n"
                                           "WB:0000000000100000-00000000DFFFFFFF\r\n"
                                           "UC:00000000E0000000-000000FFFFFFFFFF\r\n"));
}

}  // namespace
