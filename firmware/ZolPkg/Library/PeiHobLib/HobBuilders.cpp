// One builder for each kind of hand-off block.
#include <Library/BaseMemoryLib.h>
#include <Library/DebugLib.h>
#include <Library/PeiHobLib.h>
#include <Library/PeiServicesLib.h>

namespace {

// Appends a block with these contents, whose header is ignored, and room for DataLength bytes behind them.
template <typename Hob>
Hob* Append(Hob Contents, UINTN DataLength = 0) {
  auto* Added = static_cast<Hob*>(NewHob(Hob::Type, static_cast<UINT16>(sizeof(Hob) + DataLength)));
  if (Added != nullptr) {
    Contents.Header = Added->Header;
    *Added = Contents;
  }
  return Added;
}

void AddNamedAllocationHob(const EFI_GUID& Name, EFI_PHYSICAL_ADDRESS BaseAddress, UINT64 Length,
                           EFI_MEMORY_TYPE MemoryType) {
  ASSERT(BaseAddress % EFI_PAGE_SIZE == 0 && Length % EFI_PAGE_SIZE == 0,
         "((BaseAddress & (0x00001000 - 1)) == 0) && ((Length & (0x00001000 - 1)) == 0)");
  Append(EFI_HOB_MEMORY_ALLOCATION{
      .Name = Name, .MemoryBaseAddress = BaseAddress, .MemoryLength = Length, .MemoryType = MemoryType});
}

}  // namespace

void* NewHob(EFI_HOB_TYPE Type, UINT16 Length) {
  void* Hob = nullptr;
  if (EFI_ERROR(ServiceCreateHob(Type, Length, &Hob))) {
    Hob = nullptr;
  }
  ASSERT(Hob != nullptr);
  return Hob;
}

void AddResourceHob(EFI_RESOURCE_TYPE ResourceType, EFI_RESOURCE_ATTRIBUTE_TYPE ResourceAttribute,
                    EFI_PHYSICAL_ADDRESS PhysicalStart, UINT64 ResourceLength) {
  Append(EFI_HOB_RESOURCE_DESCRIPTOR{.ResourceType = ResourceType,
                                     .ResourceAttribute = ResourceAttribute,
                                     .PhysicalStart = PhysicalStart,
                                     .ResourceLength = ResourceLength});
}

void AddVolumeHob(EFI_PHYSICAL_ADDRESS BaseAddress, UINT64 Length) {
  Append(EFI_HOB_FIRMWARE_VOLUME{.BaseAddress = BaseAddress, .Length = Length});
}

void AddVolume2Hob(EFI_PHYSICAL_ADDRESS BaseAddress, UINT64 Length, const EFI_GUID* FvName, const EFI_GUID* FileName) {
  Append(
      EFI_HOB_FIRMWARE_VOLUME2{.BaseAddress = BaseAddress, .Length = Length, .FvName = *FvName, .FileName = *FileName});
}

void AddCpuHob(UINT8 SizeOfMemorySpace, UINT8 SizeOfIoSpace) {
  Append(EFI_HOB_CPU{.SizeOfMemorySpace = SizeOfMemorySpace, .SizeOfIoSpace = SizeOfIoSpace});
}

void AddStackHob(EFI_PHYSICAL_ADDRESS BaseAddress, UINT64 Length) {
  AddNamedAllocationHob(EFI_HOB_MEMORY_ALLOC_STACK_GUID, BaseAddress, Length, EfiBootServicesData);
}

void AddAllocationHob(EFI_PHYSICAL_ADDRESS BaseAddress, UINT64 Length, EFI_MEMORY_TYPE MemoryType) {
  AddNamedAllocationHob(ZERO_GUID, BaseAddress, Length, MemoryType);
}

void* AddGuidHob(const EFI_GUID* Guid, UINTN DataLength) {
  ASSERT(Guid != nullptr);
  ASSERT(DataLength <= MAX_HOB_LENGTH - sizeof(EFI_HOB_GUID_TYPE),
         "DataLength <= (0xFFF8 - sizeof (EFI_HOB_GUID_TYPE))");
  EFI_HOB_GUID_TYPE* Hob = Append(EFI_HOB_GUID_TYPE{.Name = *Guid}, DataLength);
  return Hob != nullptr ? GuidHobData(*Hob).data() : nullptr;
}

void* AddGuidHobWithData(const EFI_GUID* Guid, const void* Data, UINTN DataLength) {
  ASSERT(Data != nullptr || DataLength == 0);
  void* HobData = AddGuidHob(Guid, DataLength);
  return HobData != nullptr ? CopyMem(HobData, Data, DataLength) : nullptr;
}
