// The memory test protocol.
#include <Library/HobLib.h>
#include <Library/MtrrLib.h>
#include <Library/ProtocolLib.h>
#include <Protocol/MemoryTest.h>
#include <sys/mman.h>

#include <algorithm>
#include <vector>

#include "Host/Machine.h"
#include "MemoryTest/MemoryTest.h"
#include "Support/Assertions.h"
#include "Support/HostCore.h"
#include "Support/RangeRegisters.h"

namespace {

SYSTEM_MEMORY_TEST_PROTOCOL& Tester() {
  return *LocateProtocol<SYSTEM_MEMORY_TEST_PROTOCOL>();
}

EFI_STATUS Begin(MEMORY_TEST_LEVEL Level = MEMORY_TEST_MINIMAL) {
  BOOLEAN RequireSoftEccInit = true;
  const EFI_STATUS Status = Tester().BeginTest(&Tester(), Level, &RequireSoftEccInit);
  EXPECT_FALSE(RequireSoftEccInit);
  return Status;
}

EFI_STATUS End() {
  return Tester().EndTest(&Tester());
}

bool IsUsable(EFI_PHYSICAL_ADDRESS Address) {
  return gBS->AllocatePages(AllocateAddress, EfiLoaderData, 1, &Address) == EFI_SUCCESS;
}

TEST(MemoryTestProtocol, HasNothingToDoWithoutUntestedMemory) {
  StartHostCore();
  ASSERT_SUCCESS(MemoryTest::Install());
  EXPECT_EQ(Begin(), EFI_NO_MEDIA);
}

TEST(MemoryTestProtocol, EndingEarlyStillMakesAllMemoryUsable) {
  StartHostCore({.HighMemory = 4_GiB});
  ASSERT_SUCCESS(MemoryTest::Install());
  ASSERT_SUCCESS(Begin());
  EXPECT_FALSE(IsUsable(4_GiB));
  ASSERT_SUCCESS(Tester().EndTest(&Tester()));
  EXPECT_TRUE(IsUsable(4_GiB));
  EXPECT_TRUE(IsUsable(8_GiB - EFI_PAGE_SIZE));
  EXPECT_EQ(Begin(), EFI_NO_MEDIA);
}

struct LEVEL_CASE {
  const char* Name;
  MEMORY_TEST_LEVEL Level;
  UINT64 PagesTouched;
};

class MemoryTestLevels : public testing::TestWithParam<LEVEL_CASE> {};

// The host backs each page that the guest writes, and QEMU's RAM two mebibytes at a time: the minimal level, which
// every boot runs, writes none.
TEST_P(MemoryTestLevels, ReachTheTotalAndWriteOnePageForEachSample) {
  constexpr UINT64 SIZE = 2_GiB + 16_MiB;
  const auto [Name, Level, PagesTouched] = GetParam();
  StartHostCore({.HighMemory = SIZE});
  void* Ram = mmap(nullptr, SIZE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(Ram, MAP_FAILED);
  ASSERT_EQ(madvise(Ram, SIZE, MADV_NOHUGEPAGE), 0);
  for (auto& Resource : HobsOf<EFI_HOB_RESOURCE_DESCRIPTOR>()) {
    Resource.PhysicalStart = Resource.PhysicalStart == 4_GiB ? AddressOf(Ram) : Resource.PhysicalStart;
  }
  ASSERT_SUCCESS(MemoryTest::Install());
  ASSERT_SUCCESS(Begin(Level));

  const std::pair<EFI_STATUS, UINT64> StepsWithRest[] = {
      {EFI_SUCCESS, SIZE - 1_GiB}, {EFI_SUCCESS, 16_MiB}, {EFI_SUCCESS, 0}, {EFI_NOT_FOUND, 0}};
  for (const auto& [Status, Rest] : StepsWithRest) {
    UINT64 Tested = 0;
    UINT64 Total = 0;
    BOOLEAN Error = true;
    EXPECT_EQ(Tester().TestNextRange(&Tester(), &Tested, &Total, &Error, false), Status);
    EXPECT_GT(Total, SIZE + 255_MiB);
    EXPECT_EQ(Total - Tested, Rest);
    EXPECT_FALSE(Error);
  }
  std::vector<unsigned char> Resident(SIZE / EFI_PAGE_SIZE);
  ASSERT_EQ(mincore(Ram, SIZE, Resident.data()), 0);
  EXPECT_EQ(std::ranges::count_if(Resident, [](unsigned char Page) { return Page & 1; }), PagesTouched);
  munmap(Ram, SIZE);
}

INSTANTIATE_TEST_SUITE_P(EachLevel, MemoryTestLevels,
                         testing::Values(LEVEL_CASE{"Minimal", MEMORY_TEST_MINIMAL, 0},
                                         LEVEL_CASE{"Quick", MEMORY_TEST_QUICK, (2_GiB + 16_MiB) / 16_MiB},
                                         LEVEL_CASE{"Thorough", MEMORY_TEST_THOROUGH, (2_GiB + 16_MiB) / 1_MiB}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

struct HIGH_RAM_CASE {
  UINT64 Size;
  UINT64 UncachedFrom;  // The end of RAM when all of it is cached.
};

class MemoryTestCaching : public testing::TestWithParam<HIGH_RAM_CASE> {};

// Quennet caches the 3 GiB below 4 GiB, and leaves the RAM above uncached, since that would need too many pairs.
// QEMU's 64-bit PCI window begins at the first GiB boundary behind RAM.
TEST_P(MemoryTestCaching, CoversTheRamAboveFourGibibytesButNoWindowBehindIt) {
  const auto [Size, UncachedFrom] = GetParam();
  const UINT64 RamEnd = 4_GiB + Size;
  StartHostCore({.HighMemory = Size});
  EquipRangeRegisters();
  ASSERT_SUCCESS(MtrrSetMemoryAttribute(1_MiB, 3_GiB - 1_MiB, MTRR_WRITE_BACK));
  ASSERT_EQ(MtrrSetMemoryAttribute(4_GiB, Size, MTRR_WRITE_BACK), EFI_OUT_OF_RESOURCES);
  ASSERT_SUCCESS(MemoryTest::Install());
  ASSERT_SUCCESS(Begin());
  ASSERT_SUCCESS(End());

  EXPECT_EQ(ProcessorCacheTypeAt(4_GiB), MTRR_WRITE_BACK);
  EXPECT_EQ(ProcessorCacheTypeAt(UncachedFrom - 1), MTRR_WRITE_BACK);
  EXPECT_EQ(ProcessorCacheTypeAt(AlignUp(RamEnd, 1_GiB)), MTRR_UNCACHEABLE);
  const bool Shrunk = UncachedFrom < RamEnd;
  EXPECT_EQ(ProcessorCacheTypeAt(UncachedFrom) == MTRR_UNCACHEABLE, Shrunk);
  EXPECT_EQ(Host::gMachine.DebugLog.find("stays uncached") != std::string::npos, Shrunk);
}

INSTANTIATE_TEST_SUITE_P(GuestSizes, MemoryTestCaching,
                         testing::Values(HIGH_RAM_CASE{5000_MiB - 3_GiB, 5000_MiB + 1_GiB},
                                         HIGH_RAM_CASE{25664_MiB - 3_GiB, 26_GiB},
                                         HIGH_RAM_CASE{63488_MiB - 3_GiB, 48_GiB}),
                         [](const auto& Info) { return std::to_string(Info.param.Size / 1_MiB) + "MiB"; });

}  // namespace
