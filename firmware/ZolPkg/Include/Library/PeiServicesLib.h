// The PEI services as plain functions.
#pragma once

#include <Library/PeiServicesTablePointerLib.h>

EFI_STATUS ServiceInstallPpi(const EFI_PEI_PPI_DESCRIPTOR* PpiList);
EFI_STATUS ServiceReInstallPpi(const EFI_PEI_PPI_DESCRIPTOR* OldPpi, const EFI_PEI_PPI_DESCRIPTOR* NewPpi);
EFI_STATUS ServiceLocatePpi(const EFI_GUID* Guid, UINTN Instance, const EFI_PEI_PPI_DESCRIPTOR** PpiDescriptor,
                            const void** Ppi);
EFI_STATUS ServiceNotifyPpi(const EFI_PEI_NOTIFY_DESCRIPTOR* NotifyList);
EFI_STATUS ServiceSetBootMode(EFI_BOOT_MODE BootMode);
EFI_STATUS ServiceGetHobList(void** HobList);
EFI_STATUS ServiceCreateHob(EFI_HOB_TYPE Type, UINT16 Length, void** Hob);
EFI_STATUS ServiceFindSectionData(EFI_SECTION_TYPE SectionType, EFI_PEI_FILE_HANDLE FileHandle,
                                  const void** SectionData);
EFI_STATUS ServiceInstallPeiMemory(EFI_PHYSICAL_ADDRESS MemoryBegin, UINT64 MemoryLength);
EFI_STATUS ServiceAllocatePages(EFI_MEMORY_TYPE MemoryType, UINTN Pages, EFI_PHYSICAL_ADDRESS* Memory);
EFI_STATUS ServiceAllocatePool(UINTN Size, void** Buffer);
EFI_STATUS ServiceGetFileInfo(EFI_PEI_FILE_HANDLE FileHandle, EFI_FV_FILE_INFO* FileInfo);

// ServiceLocatePpi by type. Ppi is null when the status is an error.
template <typename T>
EFI_STATUS LocatePpi(const T*& Ppi, const EFI_GUID& Guid = T::Guid, UINTN Instance = 0) {
  const void* Found = nullptr;
  const EFI_STATUS Status = ServiceLocatePpi(&Guid, Instance, nullptr, &Found);
  Ppi = static_cast<const T*>(Found);
  return Status;
}

// The same for a PPI that may well be absent.
template <typename T>
const T* FindPpi(const EFI_GUID& Guid = T::Guid) {
  const T* Ppi = nullptr;
  LocatePpi(Ppi, Guid);
  return Ppi;
}

// Announces a volume to the foundation, which takes it up before this returns. The three GUIDs may be null; the format
// is then FFS2.
void PublishVolumeInfoPpi(const EFI_GUID* FvFormat, const void* FvInfo, UINT32 FvInfoSize, const EFI_GUID* ParentFvName,
                          const EFI_GUID* ParentFileName);
