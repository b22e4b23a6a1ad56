// Pages, pool and the memory map.
#include <Guid/MemoryTypeInfo.h>
#include <Library/UefiLib.h>

#include <cstring>
#include <random>

#include "Core/Pages.h"
#include "Core/Pool.h"
#include "Host/Machine.h"
#include "Support/HostCore.h"

namespace {

class Memory : public CoreTest {
 protected:
  Memory() : CoreTest{{.LowMemory = 32_MiB, .HighMemory = 4_GiB}} {}

  std::vector<EFI_MEMORY_DESCRIPTOR> Map() {
    UINTN Size = 0;
    UINTN DescriptorSize = 0;
    EXPECT_EQ(gBS->GetMemoryMap(&Size, nullptr, nullptr, &DescriptorSize, nullptr), EFI_BUFFER_TOO_SMALL);
    std::vector<EFI_MEMORY_DESCRIPTOR> Descriptors(Size / DescriptorSize);
    EXPECT_EQ(gBS->GetMemoryMap(&Size, Descriptors.data(), &Key, nullptr, nullptr), EFI_SUCCESS);
    return Descriptors;
  }

  EFI_MEMORY_DESCRIPTOR RegionAt(UINT64 Address) {
    for (const auto& Region : Map()) {
      if (Address - Region.PhysicalStart < PagesToSize(Region.NumberOfPages)) {
        return Region;
      }
    }
    return {EfiMaxMemoryType};
  }

  UINTN Key = 0;
};

TEST_F(Memory, PagesComeFromTheTopBelowALimitOrFromAnAddress) {
  const struct {
    EFI_ALLOCATE_TYPE How;
    UINT64 Address;
    UINTN Pages;
    EFI_STATUS Status;
    UINT64 Result;
  } Cases[] = {
      {AllocateMaxAddress, 0xA0000, 1, EFI_SUCCESS, 0x9F000},
      {AllocateMaxAddress, 0x50FFF, 2, EFI_SUCCESS, 0x4F000},
      {AllocateMaxAddress, 0x30FFE, 1, EFI_SUCCESS, 0x2F000},
      {AllocateMaxAddress, 13_MiB, 1, EFI_SUCCESS, 8_MiB - EFI_PAGE_SIZE},
      {AllocateAddress, 16_MiB, 16, EFI_SUCCESS, 16_MiB},
      {AllocateAddress, 16_MiB - EFI_PAGE_SIZE, 2, EFI_NOT_FOUND},
      {AllocateAddress, 8_MiB, 1, EFI_NOT_FOUND},
      {AllocateAddress, 0xA0000, 1, EFI_NOT_FOUND},
      {AllocateAddress, 2_MiB + 1, 1, EFI_NOT_FOUND},
      {AllocateAddress, 2_MiB, 1ULL << 52, EFI_NOT_FOUND},
      {AllocateAnyPages, 0, 1ULL << 52, EFI_OUT_OF_RESOURCES},
  };
  for (const auto& Case : Cases) {
    UINT64 Address = Case.Address;
    EXPECT_EQ(gBS->AllocatePages(Case.How, EfiLoaderData, Case.Pages, &Address), Case.Status) << Case.Address;
    EXPECT_EQ(Address, EFI_ERROR(Case.Status) ? Case.Address : Case.Result);
  }
  EXPECT_EQ(gBS->FreePages(16_MiB, 17), EFI_NOT_FOUND);
  EXPECT_EQ(gBS->FreePages(16_MiB, 16), EFI_SUCCESS);
  EXPECT_EQ(gBS->FreePages(16_MiB, 16), EFI_NOT_FOUND);
}

TEST_F(Memory, TheMapStaysSortedAndMergesBackWhenAllIsFreed) {
  const UINTN RegionsAtFirst = Map().size();
  std::mt19937 Random{1};
  std::vector<std::pair<UINT64, UINTN>> Held;
  for (int Round = 0; Round < 300; ++Round) {
    UINT64 Address = 16_MiB + PagesToSize(Random() % 400);
    const UINTN Pages = 1 + Random() % 4;
    if (gBS->AllocatePages(AllocateAddress, Random() % 2 ? EfiLoaderCode : EfiLoaderData, Pages, &Address) == 0) {
      Held.emplace_back(Address, Pages);
    }
  }
  const auto Regions = Map();
  for (UINTN Index = 1; Index < Regions.size(); ++Index) {
    const UINT64 End = Regions[Index - 1].PhysicalStart + PagesToSize(Regions[Index - 1].NumberOfPages);
    ASSERT_TRUE(End < Regions[Index].PhysicalStart ||
                (End == Regions[Index].PhysicalStart && Regions[Index - 1].Type != Regions[Index].Type));
  }
  for (const auto& [Address, Pages] : Held) {
    ASSERT_EQ(gBS->FreePages(Address, Pages), EFI_SUCCESS);
  }
  EXPECT_EQ(Map().size(), RegionsAtFirst);
}

TEST_F(Memory, HighMemoryAppearsOnceAddedAndIsUsedLast) {
  EXPECT_EQ(RegionAt(4_GiB).Type, EfiMaxMemoryType);
  ASSERT_EQ(gDS->AddMemorySpace(EfiGcdMemoryTypeSystemMemory, 4_GiB, 4_GiB, EFI_MEMORY_WB), EFI_SUCCESS);
  EXPECT_EQ(gDS->AddMemorySpace(EfiGcdMemoryTypeSystemMemory, 5_GiB, 1_GiB, EFI_MEMORY_WB), EFI_ACCESS_DENIED);

  UINT64 Address = 0;
  ASSERT_EQ(gBS->AllocatePages(AllocateAnyPages, EfiLoaderData, 1, &Address), EFI_SUCCESS);
  EXPECT_LT(Address, 32_MiB);
  ASSERT_EQ(gBS->AllocatePages(AllocateAnyPages, EfiLoaderData, SizeToPages(1_GiB), &Address), EFI_SUCCESS);
  EXPECT_EQ(Address, 7_GiB);
}

TEST_F(Memory, TheUsageTableFollowsAllocations) {
  void* Table = nullptr;
  ASSERT_EQ(ConfigTableLookup(&MEMORY_TYPE_INFO_VENDOR_GUID, &Table), EFI_SUCCESS);
  const auto* Usage = static_cast<MEMORY_TYPE_INFO_ENTRY*>(Table);
  UINT64 Address = 0;
  gBS->AllocatePages(AllocateAnyPages, EfiACPIMemoryNVS, 5, &Address);
  gBS->FreePages(Address, 2);
  EXPECT_EQ(Usage[EfiACPIMemoryNVS].PageCount, 3);
  EXPECT_EQ(Usage[EfiMaxMemoryType].MemoryType, EfiMaxMemoryType);

  // Over free pages, the pages left and whatever lies above them, and then back to free memory for a part.
  Core::DescribePages(Address - PagesToSize(3), Address + PagesToSize(9), EfiUnusableMemory);
  Core::DescribePages(Address - PagesToSize(1), Address + PagesToSize(3), EfiConventionalMemory);
  std::array<UINT64, EfiMaxMemoryType> FromMap{};
  for (const EFI_MEMORY_DESCRIPTOR& Region : Map()) {
    FromMap[Region.Type] += Region.Type != EfiConventionalMemory ? Region.NumberOfPages : 0;
  }
  for (UINT32 Type = 0; Type < EfiMaxMemoryType; ++Type) {
    EXPECT_EQ(Usage[Type].MemoryType, Type);
    EXPECT_EQ(Usage[Type].PageCount, FromMap[Type]) << "type " << Type;
  }
}

TEST_F(Memory, PoolBlocksOfEverySizeAreApartAndFreedOnce) {
  std::vector<MutableBytes> Blocks;
  for (UINTN Size = 0; Size < 9000; Size += 1 + Size / 16) {
    void* Block = nullptr;
    ASSERT_EQ(Core::AllocatePool(EfiLoaderData, Size, &Block), EFI_SUCCESS);
    Blocks.push_back(MutableBytesAt(std::memset(Block, static_cast<UINT8>(Size), Size), Size));
  }
  for (const MutableBytes Block : Blocks) {
    EXPECT_EQ(std::ranges::count(Block, static_cast<UINT8>(Block.size())), Block.size());
    EXPECT_EQ(RegionAt(AddressOf(Block.data())).Type, EfiLoaderData);
    EXPECT_EQ(Core::FreePool(Block.data()), EFI_SUCCESS);
    EXPECT_EQ(Core::FreePool(Block.data()), EFI_INVALID_PARAMETER);
  }
  void* Block = nullptr;
  EXPECT_EQ(Core::AllocatePool(EfiLoaderData, MAX_UINTN - 8, &Block), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(Core::AllocatePool(EfiConventionalMemory, 1, &Block), EFI_INVALID_PARAMETER);
}

TEST_F(Memory, BootServicesEndOnlyWithTheCurrentKeyAndLeaveTheTablesInRuntimeMemory) {
  for (const void* Table : std::initializer_list<const void*>{gST, gRT, gST->ConfigurationTable, gST->FirmwareVendor}) {
    EXPECT_NE(RegionAt(AddressOf(Table)).Attribute & EFI_MEMORY_RUNTIME, 0);
  }
  int Notified = 0;
  EFI_EVENT Event = nullptr;
  gBS->CreateEvent(
      EVT_SIGNAL_EXIT_BOOT_SERVICES, TPL_CALLBACK, [](EFI_EVENT, void* Count) { ++*static_cast<int*>(Count); },
      &Notified, &Event);

  UINT64 Address = 0;
  gBS->AllocatePages(AllocateAnyPages, EfiLoaderData, 1, &Address);
  EXPECT_EQ(gBS->ExitBootServices(gImageHandle, Key), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Notified, 0);

  Map();
  EXPECT_EQ(gBS->ExitBootServices(gImageHandle, Key), EFI_SUCCESS);
  EXPECT_EQ(Notified, 1);
  EXPECT_EQ(gST->BootServices, nullptr);
  EXPECT_FALSE(Host::gMachine.InterruptsEnabled);
}

}  // namespace
