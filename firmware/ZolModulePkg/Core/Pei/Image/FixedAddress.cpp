// Finds the area for fixed addresses in the resource blocks, and keeps track of its PEI code pages.
#include "Pei/Image/FixedAddress.h"

#include <Library/DebugLib.h>
#include <Library/PeiHobLib.h>
#include <Library/PeiMemoryAllocationLib.h>

#include <algorithm>
#include <optional>

namespace Ostrel {
namespace {

using RESOURCE = EFI_HOB_RESOURCE_DESCRIPTOR;

constexpr UINT64 DRIVER_PHASE_START_SIZE = 64_KiB;
constexpr UINTN PAGES_PER_WORD = 64;

bool IsAbsolute() {
  return PcdLoadModuleAtFixAddressEnable > 0;
}

UINT64 DriverCodeSize() {
  return PagesToSize(UINT64{PcdLoadFixAddressRuntimeCodePageNumber} + PcdLoadFixAddressBootTimeCodePageNumber);
}

UINT64 EndOf(const RESOURCE& Resource) {
  return Resource.PhysicalStart + Resource.ResourceLength;
}

bool IsSystemMemory(const RESOURCE& Resource) {
  return Resource.ResourceType == EFI_RESOURCE_SYSTEM_MEMORY;
}

// Tidying the resources

bool CanMerge(const RESOURCE& Left, const RESOURCE& Right) {
  return &Left != &Right && IsSystemMemory(Left) && IsSystemMemory(Right) &&
         ((Left.ResourceAttribute ^ Right.ResourceAttribute) & ~EFI_RESOURCE_ATTRIBUTE_TESTED) == 0 &&
         Left.PhysicalStart <= EndOf(Right) && Right.PhysicalStart <= EndOf(Left);
}

void NeighboursMerge() {
  for (RESOURCE& Resource : HobsOf<RESOURCE>()) {
    for (RESOURCE& Neighbour : HobsOf<RESOURCE>()) {
      if (CanMerge(Resource, Neighbour)) {
        const UINT64 End = std::max(EndOf(Resource), EndOf(Neighbour));
        Resource.PhysicalStart = std::min(Resource.PhysicalStart, Neighbour.PhysicalStart);
        Resource.ResourceLength = End - Resource.PhysicalStart;
        Resource.ResourceAttribute &= ~EFI_RESOURCE_ATTRIBUTE_TESTED;
        Neighbour.Header.HobType = EFI_HOB_TYPE_UNUSED;
      }
    }
  }
}

// Describes anew what Whole has below Start and above End.
void RemaindersAdd(const RESOURCE& Whole, UINT64 Start, UINT64 End, EFI_RESOURCE_ATTRIBUTE_TYPE Attributes) {
  if (Whole.PhysicalStart < Start) {
    AddResourceHob(Whole.ResourceType, Attributes, Whole.PhysicalStart, Start - Whole.PhysicalStart);
  }
  if (End < EndOf(Whole)) {
    AddResourceHob(Whole.ResourceType, Attributes, End, EndOf(Whole) - End);
  }
}

// Gives the allocation a resource of its own, so that every other resource is wholly free.
void AllocationCarve(const EFI_HOB_MEMORY_ALLOCATION& Allocation) {
  const UINT64 Start = Allocation.MemoryBaseAddress;
  const UINT64 End = Start + Allocation.MemoryLength;
  for (RESOURCE& Resource : HobsOf<RESOURCE>()) {
    if (Resource.PhysicalStart <= Start && End <= EndOf(Resource)) {
      RemaindersAdd(Resource, Start, End, Resource.ResourceAttribute);
      Resource.PhysicalStart = Start;
      Resource.ResourceLength = Allocation.MemoryLength;
      return;
    }
  }
}

// Choosing the area

struct AREA {
  RESOURCE* Resource;
  EFI_PHYSICAL_ADDRESS Top;
};

bool FixedRangeNotAllocated(const RESOURCE& Resource) {
  for (const auto& Allocation : HobsOf<EFI_HOB_MEMORY_ALLOCATION>()) {
    if (Allocation.MemoryBaseAddress == Resource.PhysicalStart && Allocation.MemoryLength == Resource.ResourceLength) {
      return false;
    }
  }
  return true;
}

bool CanHold(const RESOURCE& Resource, UINT64 ReservedSize) {
  return IsSystemMemory(Resource) && Resource.ResourceLength > ReservedSize && FixedRangeNotAllocated(Resource);
}

void TopAddressesRecommend(UINT64 ReservedSize) {
  DEBUG(ERRLVL_INFO, "LOADING MODULE FIXED ERROR:The recommended Top Address for the platform is: \n");
  for (const RESOURCE& Resource : HobsOf<RESOURCE>()) {
    if (CanHold(Resource, ReservedSize)) {
      DEBUG(ERRLVL_INFO, "(0x%lx, 0x%lx)\n", Resource.PhysicalStart + ReservedSize - DRIVER_PHASE_START_SIZE,
            EndOf(Resource) - DRIVER_PHASE_START_SIZE);
    }
  }
}

std::optional<AREA> AreaAtAbsoluteAddress(UINT64 ReservedSize) {
  DEBUG(ERRLVL_INFO, "LOADING MODULE FIXED INFO: Loading module at fixed absolute address.\n");
  const auto Wanted = static_cast<EFI_PHYSICAL_ADDRESS>(PcdLoadModuleAtFixAddressEnable);
  if (Wanted % EFI_PAGE_SIZE != 0) {
    DEBUG(ERRLVL_INFO,
          "LOADING MODULE FIXED ERROR:Top Address 0x%lx is invalid since top address should be page align. \n", Wanted);
    return std::nullopt;
  }
  const EFI_PHYSICAL_ADDRESS Top = Wanted + DRIVER_PHASE_START_SIZE;
  for (RESOURCE& Resource : HobsOf<RESOURCE>()) {
    if (CanHold(Resource, ReservedSize) && Resource.PhysicalStart + ReservedSize < Wanted && Top <= EndOf(Resource)) {
      DEBUG(ERRLVL_INFO, "LOADING MODULE FIXED INFO:Top Address 0x%lx is valid \n", Wanted);
      return AREA{&Resource, Top};
    }
  }
  DEBUG(ERRLVL_INFO, "LOADING MODULE FIXED ERROR:Top Address 0x%lx is invalid \n", Wanted);
  TopAddressesRecommend(ReservedSize);
  return std::nullopt;
}

std::optional<AREA> AreaAtTopOfMemory(UINT64 ReservedSize) {
  RESOURCE* Highest = nullptr;
  for (RESOURCE& Resource : HobsOf<RESOURCE>()) {
    if (CanHold(Resource, ReservedSize) && Resource.PhysicalStart > (Highest != nullptr ? Highest->PhysicalStart : 0)) {
      Highest = &Resource;
    }
  }
  if (Highest == nullptr) {
    DEBUG(ERRLVL_INFO, "LOADING MODULE FIXED ERROR:The System Memory is too small\n");
    return std::nullopt;
  }
  return AREA{Highest, EndOf(*Highest)};
}

void SettingsPrint(UINT64 ReservedSize) {
  DEBUG(ERRLVL_INFO, "LOADING MODULE FIXED INFO: PcdLoadFixAddressRuntimeCodePageNumber= 0x%x.\n",
        PcdLoadFixAddressRuntimeCodePageNumber);
  DEBUG(ERRLVL_INFO, "LOADING MODULE FIXED INFO: PcdLoadFixAddressBootTimeCodePageNumber= 0x%x.\n",
        PcdLoadFixAddressBootTimeCodePageNumber);
  DEBUG(ERRLVL_INFO, "LOADING MODULE FIXED INFO: PcdLoadFixAddressPeiCodePageNumber= 0x%x.\n",
        PcdLoadFixAddressPeiCodePageNumber);
  DEBUG(ERRLVL_INFO, "LOADING MODULE FIXED INFO: Total Reserved Memory Size = 0x%lx.\n", ReservedSize);
}

// Placing images

// Claims every page that the image touches, unless one of them is taken.
EFI_STATUS MarkFixedAddressPages(FOUNDATION_INSTANCE& Instance, EFI_PHYSICAL_ADDRESS ImageBase, UINT64 ImageSize) {
  const UINT64 CodeSize = PagesToSize(PcdLoadFixAddressPeiCodePageNumber);
  const UINT64 Offset = ImageBase - (Instance.FixedTopAddress - DriverCodeSize() - CodeSize);
  if (!RangeFits(Offset, ImageSize, CodeSize)) {
    return EFI_NOT_FOUND;
  }

  const UINTN First = Offset / EFI_PAGE_SIZE;
  const UINTN End = SizeToPages(Offset + ImageSize);
  const auto Word = [&Instance](UINTN Page) -> UINT64& { return Instance.FixedPageBitmap[Page / PAGES_PER_WORD]; };
  const auto Bit = [](UINTN Page) { return UINT64{1} << (Page % PAGES_PER_WORD); };
  for (UINTN Page = First; Page < End; ++Page) {
    if ((Word(Page) & Bit(Page)) != 0) {
      return EFI_NOT_FOUND;
    }
  }
  for (UINTN Page = First; Page < End; ++Page) {
    Word(Page) |= Bit(Page);
  }
  return EFI_SUCCESS;
}

// The build stores it in two fields that images do not use, in the header of the first section without code.
EFI_STATUS NamedAddressRead(const PE_IMAGE_CONTEXT& Context, UINT64& Named) {
  for (UINTN Index = 0; Index < Context.SectionCount; ++Index) {
    IMAGE_SECTION_HEADER Section{};
    RETURN_IF_ERROR(PeCoffSectionHeaderRead(Context, Index, Section));
    if ((Section.Characteristics & IMAGE_SCN_CNT_CODE) == 0) {
      Named = UINT64{Section.PointerToLinenumbers} << 32 | Section.PointerToRelocations;
      break;
    }
  }
  return EFI_SUCCESS;
}

}  // namespace

void FixedAddressHook(FOUNDATION_INSTANCE& Instance) {
  const UINT64 ReservedSize = DRIVER_PHASE_START_SIZE + DriverCodeSize() + Instance.PermanentMemoryLength;
  SettingsPrint(ReservedSize);
  NeighboursMerge();
  for (const auto& Allocation : HobsOf<EFI_HOB_MEMORY_ALLOCATION>()) {
    AllocationCarve(Allocation);
  }

  const std::optional<AREA> Area = IsAbsolute() ? AreaAtAbsoluteAddress(ReservedSize) : AreaAtTopOfMemory(ReservedSize);
  if (!Area) {
    ASSERT(false);
    return;
  }
  const EFI_PHYSICAL_ADDRESS Base = Area->Top - ReservedSize;
  AddResourceHob(EFI_RESOURCE_SYSTEM_MEMORY, TESTED_MEMORY_ATTRIBUTES, Base, ReservedSize);
  RemaindersAdd(*Area->Resource, Base, Area->Top, UNTESTED_MEMORY_ATTRIBUTES);
  Area->Resource->Header.HobType = EFI_HOB_TYPE_UNUSED;

  Instance.FixedTopAddress = Area->Top - DRIVER_PHASE_START_SIZE;
  DEBUG(ERRLVL_INFO, "LOADING MODULE FIXED INFO: Top address = 0x%lx\n", Instance.FixedTopAddress);
  Instance.PermanentMemoryBase = Base;
  Instance.PermanentFreeTop = Base + Instance.PermanentMemoryLength;
}

void FixedCodeRangeReserve() {
  const EFI_PHYSICAL_ADDRESS Base = AddressOf(AllocPages(PcdLoadFixAddressPeiCodePageNumber));
  DEBUG(ERRLVL_INFO, "LOADING MODULE FIXED INFO: PeiCodeBegin = 0x%lX, PeiCodeTop= 0x%lX\n", Base,
        Base + PagesToSize(PcdLoadFixAddressPeiCodePageNumber));
}

void FixedPageBitmapCreate(FOUNDATION_INSTANCE& Instance) {
  const UINTN Words = PcdLoadFixAddressPeiCodePageNumber / PAGES_PER_WORD + 1;
  Instance.FixedPageBitmap = static_cast<UINT64*>(AllocZeroedPool(Words * sizeof(UINT64)));
}

EFI_STATUS GetFixedLoadAddress(PE_IMAGE_CONTEXT& Context, FOUNDATION_INSTANCE& Instance) {
  UINT64 Named = 0;
  RETURN_IF_ERROR(NamedAddressRead(Context, Named));
  const EFI_PHYSICAL_ADDRESS Address = Named == 0 || IsAbsolute() ? Named : Instance.FixedTopAddress + Named;
  const EFI_STATUS Status = Named == 0 ? EFI_NOT_FOUND : MarkFixedAddressPages(Instance, Address, Context.LoadedSize);
  if (!EFI_ERROR(Status)) {
    Context.ImageAddress = Address;
  }
  DEBUG(ERRLVL_INFO | ERRLVL_LOAD, "LOADING MODULE FIXED INFO: Loading module at fixed address 0x%11p. Status= %r \n",
        Address, Status);
  return Status;
}

}  // namespace Ostrel
