// Finding a partition by its signature.

#include <Library/DebugLib.h>
#include <Library/GenericBdsLib/Connect.h>
#include <Library/GenericBdsLib/Variables.h>
#include <Library/ProtocolLib.h>
#include <Protocol/BlockIo.h>

#include "GenericBdsLib/ShortForm.h"

namespace {

constexpr UINTN MAX_CACHED_PARTITIONS = 12;

// The partition's number, start and size take no part, so on an MBR disk every partition matches.
bool MatchPartitionNode(const EFI_DEVICE_PATH_PROTOCOL* DevicePath, const HARDDRIVE_DEVICE_PATH& Wanted) {
  const auto* Partition = FindNode<HARDDRIVE_DEVICE_PATH>(DevicePath);
  if (Partition == nullptr || Partition->MBRType != Wanted.MBRType ||
      Partition->SignatureType != Wanted.SignatureType) {
    return false;
  }
  switch (Wanted.SignatureType) {
    case SIGNATURE_TYPE_MBR: return Partition->Signature.Data1 == Wanted.Signature.Data1;
    case SIGNATURE_TYPE_GUID: return Partition->Signature == Wanted.Signature;
    default: return false;
  }
}

void CacheAsLatest(const EFI_DEVICE_PATH_PROTOCOL* Cache, const EFI_DEVICE_PATH_PROTOCOL* Partition) {
  const DevicePathPtr Older =
      BdsLibRemoveMatchingInstances(Cache, BdsLibHasInstance(Cache, Partition) ? Partition : nullptr);
  DevicePathPtr CachedDevicePath = DevicePathDuplicate(Partition);
  UINTN Count = 1;
  for (const EFI_DEVICE_PATH_PROTOCOL* Instance : InstancesOf(Older.get())) {
    if (++Count > MAX_CACHED_PARTITIONS) {
      break;
    }
    CachedDevicePath = DevicePathAppendInstance(CachedDevicePath.get(), Instance);
  }
  ASSERT(CachedDevicePath != nullptr);
  VariableWrite(HDDP_CACHE, HDDP_VENDOR_GUID, VARIABLE_NV_BS_RT, DevicePathBytes(CachedDevicePath.get()));
}

DevicePathPtr FindPartition(const HARDDRIVE_DEVICE_PATH& Wanted) {
  const DevicePathPtr Cache = ReadDevicePathVariable(HDDP_CACHE, HDDP_VENDOR_GUID);
  bool IsLatest = true;
  for (const EFI_DEVICE_PATH_PROTOCOL* Cached : InstancesOf(Cache.get())) {
    if (MatchPartitionNode(Cached, Wanted) && !EFI_ERROR(BdsLibConnectPath(Cached))) {
      if (!IsLatest) {
        CacheAsLatest(Cache.get(), Cached);
      }
      return DevicePathDuplicate(Cached);
    }
    IsLatest = false;
  }

  ConnectAllUntilNoNewDrivers();
  for (EFI_HANDLE Handle : HandleList{EFI_BLOCK_IO_PROTOCOL::Guid}) {
    if (const EFI_DEVICE_PATH_PROTOCOL* Present = DevicePathOfHandle(Handle); MatchPartitionNode(Present, Wanted)) {
      CacheAsLatest(Cache.get(), Present);
      return DevicePathDuplicate(Present);
    }
  }
  return nullptr;
}

}  // namespace

DevicePathPtr BdsLibExpandHardDriveShortForm(const EFI_DEVICE_PATH_PROTOCOL* ShortForm) {
  const auto* Wanted = NodeAs<HARDDRIVE_DEVICE_PATH>(ShortForm);
  const DevicePathPtr Partition = Wanted != nullptr ? FindPartition(*Wanted) : nullptr;
  return Partition ? DevicePathAppend(Partition.get(), DevicePathNextNode(ShortForm)) : nullptr;
}
