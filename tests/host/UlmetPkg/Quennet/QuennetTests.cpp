// How Quennet describes guests of each size, sets up the chipset and finds Xen.
#include <Guid/MemoryTypeInfo.h>
#include <Guid/XenInfo.h>
#include <IndustryStandard/Piix4.h>
#include <Library/MathLib.h>
#include <Library/MtrrLib.h>
#include <Library/PeiHobLib.h>
#include <Library/PeiPcdLib.h>
#include <Library/PeiServicesLib.h>
#include <Ppi/MasterBootMode.h>

#include "Pei/Pcd.h"
#include "Quennet/Platform.h"
#include "Support/Assertions.h"
#include "Support/Cmos.h"
#include "Support/HostPei.h"
#include "Support/PciConfigSpace.h"
#include "Support/RangeRegisters.h"

namespace {

using Host::gMachine;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;

// Type, attributes, start and end.
using Resource = std::array<UINT64, 4>;

struct QuennetTest : testing::Test {
  QuennetTest() {
    EquipRangeRegisters();
    AttachCmos();
  }

  // Gives the guest its memory through CMOS, then runs the modules on it. LowTop must be at least
  // 16 MiB and both sizes multiples of 64 KiB.
  static void Run(UINT64 LowTop, UINT64 HighSize = 0) {
    // Counts 64 KiB units above 16 MiB in 16 bits: 3 GiB gives 3056 MiB / 64 KiB = 0xBF00. The
    // largest guest here, 4032 MiB, gives 0xFB00 and still fits.
    UnalignedWrite16(&gCmos[0x34], (LowTop - 16_MiB) / 64_KiB);
    UnalignedWrite32(&gCmos[0x5B], HighSize / 64_KiB);
    EFI_PEI_SERVICES** Services = StartPeiServices();
    // Goes before the platform module, whose PcdReservedVariableStore value the tests read back
    // through the PCD PPI.
    Dorvash::PcdModuleEntry(nullptr, Services);
    ASSERT_SUCCESS(Quennet::PlatformModuleEntry(nullptr, Services));
  }

  // Keeps the order of the HOBs, because the tests compare it, and turns each length into an end
  // address.
  static std::vector<Resource> Resources() {
    std::vector<Resource> List;
    for (const auto& Hob : HobsOf<EFI_HOB_RESOURCE_DESCRIPTOR>()) {
      List.push_back(
          {Hob.ResourceType, Hob.ResourceAttribute, Hob.PhysicalStart, Hob.PhysicalStart + Hob.ResourceLength});
    }
    return List;
  }

  static void PoseAsXen(UINT32 HypercallPages) {
    // Differs from the real signature in its last letter, X for M, so the search has to go on to
    // the next block of leaves, 0x100 higher.
    gMachine.Cpuid[0x4000'0000] = {0, Signature32("XenV"), Signature32("MMXe"), Signature32("nVMX")};
    gMachine.Cpuid[0x4000'0100] = {0, Signature32("XenV"), Signature32("MMXe"), Signature32("nVMM")};
    // The major version is in the upper half and the minor in the lower: 4.2.
    gMachine.Cpuid[0x4000'0101] = {0x0004'0002};
    gMachine.Cpuid[0x4000'0102] = {HypercallPages, XEN_MSR};
  }

  static constexpr UINT32 XEN_MSR = 0x4000'0200;
  // Type 5 is reserved memory: 16 MiB that begin where the memory-mapped hole ends.
  static constexpr Resource XEN_BLOCK{5, 0x407, 0xFC00'0000, 0xFD00'0000};

  PciConfigSpace Config;
};

struct Guest {
  UINT64 LowTop;
  UINT64 HighSize;
  // Normally 64 MiB below LowTop. The 16 MiB guest has no room for that and starts at 14 MiB, the
  // end of the firmware volume's 6 MiB at 8 MiB.
  UINT64 PermanentBase;
  // The higher of 2 GiB and LowTop, or 0 if low memory reaches 0xFC00'0000 and leaves no hole.
  UINT64 HoleStart;
  // Enough bits for the end of high memory: 4 GiB + 60 GiB is exactly 2^36, and one GiB more needs
  // 37.
  UINT8 AddressBits;
};

struct QuennetGuest : QuennetTest, testing::WithParamInterface<Guest> {};

INSTANTIATE_TEST_SUITE_P(Sizes, QuennetGuest,
                         testing::Values(Guest{16_MiB, 0, 14_MiB, 2_GiB, 36}, Guest{256_MiB, 0, 192_MiB, 2_GiB, 36},
                                         Guest{2303_MiB, 0, 2239_MiB, 2303_MiB, 36},
                                         Guest{3_GiB, 60_GiB, 3008_MiB, 3_GiB, 36},
                                         Guest{3_GiB, 61_GiB, 3008_MiB, 3_GiB, 37},
                                         Guest{4032_MiB, 16_MiB, 3968_MiB, 0, 36}));

TEST_P(QuennetGuest, IsDescribedInOrder) {
  const auto [LowTop, HighSize, PermanentBase, HoleStart, AddressBits] = GetParam();
  Run(LowTop, HighSize);

  // The order counts. 0x3C07 marks tested memory, and 0x3C03 lacks the tested bit, as high memory
  // is reported untested.
  std::vector<Resource> Expected{
      {0, 0x3C07, PermanentBase, LowTop},   {0, 0x3C07, 1_MiB, PermanentBase},    {0, 0x3C07, 0, 640_KiB},
      {0, 0x3C03, 4_GiB, 4_GiB + HighSize}, {2, 0x3, 0xC000, 0x1'0000},           {1, 0x407, 640_KiB, 1_MiB},
      {1, 0x407, HoleStart, 0xFC00'0000},   {1, 0x407, 0xFEC0'0000, 0xFEC0'1000}, {1, 0x407, 0xFED0'0000, 0xFED0'0400},
      {1, 0x407, 0xFEE0'0000, 0xFEF0'0000},
  };
  // A guest without high memory, or without a hole, gets no descriptor for it, so the empty
  // entries are taken out.
  std::erase(Expected, Resource{0, 0x3C03, 4_GiB, 4_GiB});
  std::erase(Expected, Resource{1, 0x407, 0, 0xFC00'0000});
  EXPECT_EQ(Resources(), Expected);
  EXPECT_EQ((*HobsOf<EFI_HOB_CPU>()).SizeOfMemorySpace, AddressBits);
  EXPECT_EQ(LocatePcdPpi()->GetU64(PcdReservedVariableStore), LowTop - 128_KiB);

  // Both lists probe the edges: the first and last bytes inside cached memory here, and the first
  // bytes past it, with the ends of the legacy hole, below.
  for (const UINT64 Address : {UINT64{0}, 640_KiB - 1, 1_MiB, LowTop - 1}) {
    EXPECT_EQ(ProcessorCacheTypeAt(Address), MTRR_WRITE_BACK) << Address;
  }
  for (const UINT64 Address : {640_KiB, 1_MiB - 1, LowTop, 4_GiB + HighSize}) {
    EXPECT_EQ(ProcessorCacheTypeAt(Address), MTRR_UNCACHEABLE) << Address;
  }
}

TEST_F(QuennetTest, PublishesThePlatformAndSwitchesPowerManagementOn) {
  // Another base, 0x0600, is already enabled here, and the platform must replace it with its own.
  Config.Write(PIIX4_PM_BASE, 4, 0x0601);
  Run(3_GiB, 5_GiB);

  EXPECT_EQ(ProcessorCacheTypeAt(9_GiB - 1), MTRR_WRITE_BACK);
  EXPECT_EQ(Config.Read(PIIX4_PM_BASE, 4), 0xB001U);
  EXPECT_EQ(Config.Read(PIIX4_PM_MISC, 1), 1U);
  EXPECT_EQ(Config.Read(PciAddress(0, 1, 3, 4), 1), 1U);
  // The dump shows the size written by Run: 0xBF00 is stored low byte first, so offset 0x35 holds
  // BF.
  EXPECT_THAT(gMachine.DebugLog, HasSubstr("\r\n30: 00 00 00 00 00 BF 00 00 00 00 00 00 00 00 00 00\r\n40:"));

  std::vector<std::array<UINT64, 3>> Allocations;
  for (const auto& Hob : HobsOf<EFI_HOB_MEMORY_ALLOCATION>()) {
    Allocations.push_back({Hob.MemoryType, Hob.MemoryBaseAddress, Hob.MemoryLength});
  }
  // Type 6 is runtime services data, for the variable store at the top of low memory. Type 4 is
  // boot services data, over the firmware volume.
  EXPECT_THAT(Allocations, ElementsAre(ElementsAre(6, 3_GiB - 128_KiB, 128_KiB), ElementsAre(4, 8_MiB, 6_MiB)));
  EXPECT_EQ((*HobsOf<EFI_HOB_FIRMWARE_VOLUME>()).BaseAddress, 8_MiB);

  const Bytes Estimates = GuidHobData(*HobFirstGuid(MEMORY_TYPE_INFO_VENDOR_GUID));
  EXPECT_EQ(Estimates.size(), 64U);
  // Each entry is a 32-bit type and a 32-bit page count. Read as one number, the eighth is type 14
  // with no pages, which closes the list.
  EXPECT_EQ(UnalignedRead64(&Estimates[56]), 14U);

  const void* Ppi;
  EXPECT_SUCCESS(ServiceLocatePpi(&EFI_PEI_MASTER_BOOT_MODE_PPI::Guid, 0, nullptr, &Ppi));
  EXPECT_EQ(HobFirstGuid(XEN_HYPERVISOR_INFO_GUID), nullptr);
}

TEST_F(QuennetTest, XenIsFoundBehindAnotherHypervisorAndGivenItsPages) {
  PoseAsXen(2);
  std::vector<UINT64> Registered;
  gMachine.OnMsrWrite = [&](UINT32 Index, UINT64 Value) {
    if (Index == XEN_MSR) {
      Registered.push_back(Value);
    }
  };
  Run(256_MiB);

  const UINT64 Pages = 256_MiB - 8_KiB;
  // Each write carries a page's address with its index in the low bits: the second page is 0x1000
  // further on and has index 1.
  EXPECT_THAT(Registered, ElementsAre(Pages, Pages + 0x1001));
  // The version is two 16-bit fields here, major first, so 4.2 reads as 0x0002'0004, the reverse
  // of the CPUID value.
  EXPECT_THAT(GuidHobData(*HobFirstGuid(XEN_HYPERVISOR_INFO_GUID)), testing::Truly([&](Bytes Data) {
                return std::ranges::equal(Data, BytesOf(std::array<UINT64, 3>{Pages, 0, 0x0002'0004}));
              }));
  EXPECT_THAT(Resources(), Contains(XEN_BLOCK));
  EXPECT_THAT(gMachine.DebugLog, HasSubstr("Xen was detected\r\nDetected Xen version 4.2\r\n"));
}

TEST_F(QuennetTest, XenWithoutPagesStillGetsItsBlock) {
  // Xen is found but asks for no hypercall pages. The information HOB is then left out, while the
  // reserved block is still reported.
  PoseAsXen(0);
  Run(256_MiB);
  EXPECT_EQ(HobFirstGuid(XEN_HYPERVISOR_INFO_GUID), nullptr);
  EXPECT_THAT(Resources(), Contains(XEN_BLOCK));
}

}  // namespace
