// The core gets a stack and page tables in permanent memory, so that all of the reset code's memory can be given back.
#include "Loader/Loader.h"

#include <Library/BaseMemoryLib.h>
#include <Library/FirmwareVolumeLib.h>
#include <Library/Hardware.h>
#include <Library/PeiHobLib.h>
#include <Library/PeiMemoryAllocationLib.h>
#include <Library/PeiServicesLib.h>
#include <Ppi/DxeIpl.h>
#include <Ppi/LoadFile.h>

#include <algorithm>

#include "Loader/PageTables.h"

namespace Loader {
namespace {

// Loaders run on this stack too, and UEFI promises them 128 KiB of it.
constexpr UINTN STACK_SIZE = 256_KiB;

const EFI_FFS_FILE_HEADER* FindCore() {
  for (const auto& Volume : HobsOf<EFI_HOB_FIRMWARE_VOLUME>()) {
    const EFI_FFS_FILE_HEADER* File = nullptr;
    if (!EFI_ERROR(FfsFileSearch(*PointerTo<EFI_FIRMWARE_VOLUME_HEADER>(Volume.BaseAddress), nullptr,
                                 EFI_FV_FILETYPE_DXE_CORE, File))) {
      return File;
    }
  }
  return nullptr;
}

EFI_STATUS LoadCore(EFI_PHYSICAL_ADDRESS& EntryPoint) {
  const EFI_FFS_FILE_HEADER* File = FindCore();
  const auto* Images = FindPpi<EFI_PEI_LOAD_FILE_PPI>();
  if (File == nullptr || Images == nullptr) {
    return EFI_NOT_FOUND;
  }
  EFI_PHYSICAL_ADDRESS Address = 0;
  UINT64 Size = 0;
  UINT32 Authentication = 0;
  return Images->LoadFile(Images, File, &Address, &Size, &EntryPoint, &Authentication);
}

// The devices lie below 4 GiB, and RAM can go on above.
UINT64 TopOfAddressSpace() {
  UINT64 Top = 4_GiB;
  for (const auto& Resource : HobsOf<EFI_HOB_RESOURCE_DESCRIPTOR>()) {
    if (Resource.ResourceType == EFI_RESOURCE_SYSTEM_MEMORY) {
      Top = std::max(Top, Resource.PhysicalStart + Resource.ResourceLength);
    }
  }
  return Top;
}

// The list and the foundation's stack lie at the bottom of permanent memory, in the middle of RAM, where they would cut
// in two the range that a loader needs for a kernel. A copy joins the other allocations at the top, and leaves both
// free.
EFI_HOB_HANDOFF_INFO_TABLE* MoveHobListUp(const EFI_HOB_HANDOFF_INFO_TABLE& HobList) {
  const auto ListSize = [&HobList] { return HobList.EfiFreeMemoryBottom - AddressOf(&HobList); };
  // The allocation adds a block to the list.
  void* Pages = AllocPages(SizeToPages(ListSize() + sizeof(EFI_HOB_MEMORY_ALLOCATION)));
  if (Pages == nullptr) {
    return nullptr;
  }
  auto* Moved = static_cast<EFI_HOB_HANDOFF_INFO_TABLE*>(CopyMem(Pages, &HobList, ListSize()));
  Moved->EfiEndOfHobList += AddressOf(Moved) - AddressOf(&HobList);
  Moved->EfiFreeMemoryBottom = Moved->EfiMemoryBottom;
  for (auto& Allocation : HobsOf<EFI_HOB_MEMORY_ALLOCATION>(Moved)) {
    if (Allocation.MemoryBaseAddress == Moved->EfiMemoryBottom) {
      Allocation.Header.HobType = EFI_HOB_TYPE_UNUSED;
    }
  }
  return Moved;
}

EFI_STATUS StartCore(const EFI_DXE_IPL_PPI* /*This*/, EFI_PEI_SERVICES** /*PeiServices*/,
                     EFI_HOB_HANDOFF_INFO_TABLE* HobList) {
  EFI_PHYSICAL_ADDRESS EntryPoint = 0;
  RETURN_IF_ERROR(LoadCore(EntryPoint));

  const UINT64 Top = TopOfAddressSpace();
  void* PageTables = AllocPages(PageTablePages(Top));
  void* Stack = AllocPages(SizeToPages(STACK_SIZE));
  HobList = MoveHobListUp(*HobList);
  if (PageTables == nullptr || Stack == nullptr || HobList == nullptr) {
    return EFI_OUT_OF_RESOURCES;
  }
  PageTablesBuild(Top, PageTables);
  Cr3Write(AddressOf(PageTables));
  CallOnNewStack(EntryPoint, HobList, AddressOf(Stack) + STACK_SIZE);
}

constexpr EFI_DXE_IPL_PPI DXE_IPL{StartCore};
constexpr EFI_PEI_PPI_DESCRIPTOR DXE_IPL_DESCRIPTOR{LAST_PPI, &EFI_DXE_IPL_PPI::Guid, &DXE_IPL};

}  // namespace

EFI_STATUS Entry(EFI_PEI_FILE_HANDLE /*FileHandle*/, EFI_PEI_SERVICES** /*PeiServices*/) {
  return ServiceInstallPpi(&DXE_IPL_DESCRIPTOR);
}

}  // namespace Loader
