// From the hand-off blocks to boot device selection.
#include "Core/Core.h"

#include <Guid/HobList.h>
#include <Library/DebugLib.h>
#include <Library/HobLib.h>
#include <Library/ProtocolLib.h>
#include <Protocol/Bds.h>
#include <Protocol/LoadedImage.h>

#include "Core/Pages.h"
#include "Core/Tables.h"
#include "Core/Volumes.h"

namespace Core {
namespace {

// The core's own handle is the parent of the drivers. Nobody asks where its code lies.
constinit EFI_LOADED_IMAGE_PROTOCOL mOwnImage{
    .Revision = EFI_LOADED_IMAGE_PROTOCOL_REVISION,
    .ImageCodeType = EfiBootServicesCode,
    .ImageDataType = EfiBootServicesData,
};

void Reserve(EFI_PHYSICAL_ADDRESS Start, EFI_PHYSICAL_ADDRESS End, EFI_MEMORY_TYPE Type) {
  ASSERT_EFI_ERROR(DescribePages(AlignDown(Start, EFI_PAGE_SIZE), AlignUp(End, EFI_PAGE_SIZE), Type));
}

// Untested RAM stays out of the map until the memory test adds it.
void AdoptResource(const EFI_HOB_RESOURCE_DESCRIPTOR& Resource) {
  const EFI_PHYSICAL_ADDRESS Start = Resource.PhysicalStart;
  const EFI_PHYSICAL_ADDRESS End = Start + Resource.ResourceLength;
  if (Resource.ResourceType == EFI_RESOURCE_MEMORY_RESERVED) {
    Reserve(Start, End, EfiReservedMemoryType);
  } else if (Resource.ResourceType == EFI_RESOURCE_SYSTEM_MEMORY &&
             (Resource.ResourceAttribute & EFI_RESOURCE_ATTRIBUTE_TESTED) != 0) {
    ASSERT_EFI_ERROR(
        DescribePages(AlignUp(Start, EFI_PAGE_SIZE), AlignDown(End, EFI_PAGE_SIZE), EfiConventionalMemory));
  }
}

void AdoptMemory(const EFI_HOB_HANDOFF_INFO_TABLE& HobList) {
  for (const auto& Resource : HobsOf<EFI_HOB_RESOURCE_DESCRIPTOR>(&HobList)) {
    AdoptResource(Resource);
  }
  Reserve(HobList.EfiMemoryBottom, HobList.EfiFreeMemoryBottom, EfiBootServicesData);
  Reserve(HobList.EfiFreeMemoryTop, HobList.EfiMemoryTop, EfiBootServicesData);
  for (const auto& Allocation : HobsOf<EFI_HOB_MEMORY_ALLOCATION>(&HobList)) {
    Reserve(Allocation.MemoryBaseAddress, Allocation.MemoryBaseAddress + Allocation.MemoryLength,
            Allocation.MemoryType);
  }
}

// The core came from the first. A volume that is listed twice is refused the second time, for its device path.
void AdoptVolumes(const EFI_HOB_HANDOFF_INFO_TABLE& HobList) {
  for (const auto& Volume : HobsOf<EFI_HOB_FIRMWARE_VOLUME>(&HobList)) {
    EFI_HANDLE Handle = AddVolume(*PointerTo<EFI_FIRMWARE_VOLUME_HEADER>(Volume.BaseAddress));
    if (mOwnImage.DeviceHandle == nullptr) {
      mOwnImage.DeviceHandle = Handle;
    }
  }
}

}  // namespace

void Initialize(EFI_HOB_HANDOFF_INFO_TABLE& HobList) {
  PublishBootServices();
  AdoptMemory(HobList);
  ASSERT_EFI_ERROR(PublishSystemTable());
  ASSERT_EFI_ERROR(gBS->InstallConfigurationTable(&EFI_HOB_LIST_GUID, &HobList));
  ASSERT_EFI_ERROR(gBS->InstallConfigurationTable(&MEMORY_TYPE_INFO_VENDOR_GUID, MemoryUsageTable()));

  mOwnImage.SystemTable = gST;
  ASSERT_EFI_ERROR(InstallProtocols(gImageHandle, &mOwnImage));
  AdoptVolumes(HobList);
}

void Run() {
  Dispatch();
  if (auto* Bds = LocateProtocol<EFI_BDS_ARCH_PROTOCOL>()) {
    Bds->Entry(Bds);
  }
  DEBUG(ERRLVL_ERROR, "No driver provides boot device selection\n");
}

}  // namespace Core
