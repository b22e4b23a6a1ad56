// Files, variables, strings and device paths, in the form in which the boot maintenance manager needs them.

#include "Halvane/BootMaint/Library.h"

#include <Library/DebugLib.h>
#include <Library/VariableLib.h>

namespace Halvane {
namespace {

// Enough for nearly every name, so that one call of the driver is the rule.
constexpr UINTN USUAL_FILE_INFO_SIZE = 280;
constexpr UINTN USUAL_VOLUME_LABEL_SIZE = 200;

// True when Buffer has grown to the size that the driver asked for, and it should be asked again. No buffer outlasts
// a failure.
bool InfoBufferRetry(EFI_STATUS Status, PoolBuffer& Buffer, UINTN BufferSize) {
  if (!EFI_ERROR(Status)) {
    return false;
  }
  Buffer = Status == EFI_BUFFER_TOO_SMALL && BufferSize > Buffer.Size() ? PoolBuffer{BufferSize} : PoolBuffer{};
  return static_cast<bool>(Buffer);
}

PoolBuffer InfoFetch(EFI_FILE_PROTOCOL* File, const EFI_GUID& Type, UINTN Size) {
  PoolBuffer Info;
  for (EFI_STATUS Status = EFI_BUFFER_TOO_SMALL; InfoBufferRetry(Status, Info, Size);) {
    Status = File->GetInfo(File, &Type, &Size, Info.Data());
  }
  return Info;
}

}  // namespace

FilePtr VolumeRootOpen(EFI_HANDLE Volume) {
  FilePtr Root;
  FileOpenRoot(Volume, Root);
  return Root;
}

PoolPtr<EFI_FILE_INFO> FileInfoFetch(EFI_FILE_PROTOCOL* File) {
  return InfoFetch(File, EFI_FILE_INFO::Guid, USUAL_FILE_INFO_SIZE).Take<EFI_FILE_INFO>();
}

PoolBuffer VolumeLabelFetch(EFI_FILE_PROTOCOL* Root) {
  return InfoFetch(Root, EFI_FILE_SYSTEM_VOLUME_LABEL::Guid, USUAL_VOLUME_LABEL_SIZE);
}

EFI_STATUS VariableRemove(const CHAR16* Name) {
  const EFI_STATUS Status = GlobalVariableWrite(Name, VARIABLE_NV_BS_RT, {});
  return Status == EFI_NOT_FOUND ? EFI_SUCCESS : Status;
}

PoolString StrClone(const CHAR16* String) {
  PoolString Dest = StrDuplicate(String);
  ASSERT(Dest != nullptr);
  return Dest;
}

UINTN PathInstanceCount(const EFI_DEVICE_PATH_PROTOCOL* DevicePath) {
  UINTN Count = 0;
  for ([[maybe_unused]] const EFI_DEVICE_PATH_PROTOCOL* Instance : InstancesOf(DevicePath)) {
    ++Count;
  }
  return Count;
}

PoolString ConsoleNameLookup(const EFI_DEVICE_PATH_PROTOCOL* /*DevicePath*/) {
  return nullptr;
}

}  // namespace Halvane
