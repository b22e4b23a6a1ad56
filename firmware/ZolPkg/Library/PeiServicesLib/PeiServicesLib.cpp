// One-line wrappers of the services table.
#include <Library/PeiServicesLib.h>

namespace {

template <typename Service, typename... Arguments>
EFI_STATUS Call(Service EFI_PEI_SERVICES::*Member, Arguments... Values) {
  EFI_PEI_SERVICES** PeiServices = GetServicesPointer();
  return ((*PeiServices)->*Member)(PeiServices, Values...);
}

}  // namespace

EFI_STATUS ServiceInstallPpi(const EFI_PEI_PPI_DESCRIPTOR* PpiList) {
  return Call(&EFI_PEI_SERVICES::InstallPpi, PpiList);
}

EFI_STATUS ServiceReInstallPpi(const EFI_PEI_PPI_DESCRIPTOR* OldPpi, const EFI_PEI_PPI_DESCRIPTOR* NewPpi) {
  return Call(&EFI_PEI_SERVICES::ReInstallPpi, OldPpi, NewPpi);
}

EFI_STATUS ServiceLocatePpi(const EFI_GUID* Guid, UINTN Instance, const EFI_PEI_PPI_DESCRIPTOR** PpiDescriptor,
                            const void** Ppi) {
  return Call(&EFI_PEI_SERVICES::LocatePpi, Guid, Instance, PpiDescriptor, Ppi);
}

EFI_STATUS ServiceNotifyPpi(const EFI_PEI_NOTIFY_DESCRIPTOR* NotifyList) {
  return Call(&EFI_PEI_SERVICES::NotifyPpi, NotifyList);
}

EFI_STATUS ServiceSetBootMode(EFI_BOOT_MODE BootMode) {
  return Call(&EFI_PEI_SERVICES::SetBootMode, BootMode);
}

EFI_STATUS ServiceGetHobList(void** HobList) {
  return Call(&EFI_PEI_SERVICES::GetHobList, HobList);
}

EFI_STATUS ServiceCreateHob(EFI_HOB_TYPE Type, UINT16 Length, void** Hob) {
  return Call(&EFI_PEI_SERVICES::CreateHob, Type, Length, Hob);
}

EFI_STATUS ServiceFindSectionData(EFI_SECTION_TYPE SectionType, EFI_PEI_FILE_HANDLE FileHandle,
                                  const void** SectionData) {
  return Call(&EFI_PEI_SERVICES::FfsFindSectionData, SectionType, FileHandle, SectionData);
}

EFI_STATUS ServiceInstallPeiMemory(EFI_PHYSICAL_ADDRESS MemoryBegin, UINT64 MemoryLength) {
  return Call(&EFI_PEI_SERVICES::InstallPeiMemory, MemoryBegin, MemoryLength);
}

EFI_STATUS ServiceAllocatePages(EFI_MEMORY_TYPE MemoryType, UINTN Pages, EFI_PHYSICAL_ADDRESS* Memory) {
  return Call(&EFI_PEI_SERVICES::AllocatePages, MemoryType, Pages, Memory);
}

EFI_STATUS ServiceAllocatePool(UINTN Size, void** Buffer) {
  return Call(&EFI_PEI_SERVICES::AllocatePool, Size, Buffer);
}

EFI_STATUS ServiceGetFileInfo(EFI_PEI_FILE_HANDLE FileHandle, EFI_FV_FILE_INFO* FileInfo) {
  return (*GetServicesPointer())->FfsGetFileInfo(FileHandle, FileInfo);
}
