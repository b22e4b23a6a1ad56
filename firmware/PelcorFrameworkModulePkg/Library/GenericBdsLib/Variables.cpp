// Variables that hold device paths, and the instances of those paths.

#include <Library/GenericBdsLib/Variables.h>

DevicePathPtr ReadDevicePathVariable(const CHAR16* Name, const EFI_GUID& VendorGuid) {
  PoolBuffer Value = BdsLibReadVariable(Name, VendorGuid);
  return DevicePathFromBytes(Value.View()) != nullptr ? Value.Take<EFI_DEVICE_PATH_PROTOCOL>() : nullptr;
}

DevicePathPtr BdsLibRemoveMatchingInstances(const EFI_DEVICE_PATH_PROTOCOL* Multi,
                                            const EFI_DEVICE_PATH_PROTOCOL* Single) {
  if (Single == nullptr) {
    return DevicePathDuplicate(Multi);
  }
  DevicePathPtr Kept;
  for (const EFI_DEVICE_PATH_PROTOCOL* Instance : InstancesOf(Multi)) {
    if (!DevicePathStartsWith(Instance, Single) && !DevicePathStartsWith(Single, Instance)) {
      Kept = DevicePathAppendInstance(Kept.get(), Instance);
    }
  }
  return Kept;
}

bool BdsLibHasInstance(const EFI_DEVICE_PATH_PROTOCOL* Multi, const EFI_DEVICE_PATH_PROTOCOL* Single) {
  for (const EFI_DEVICE_PATH_PROTOCOL* Instance : InstancesOf(Multi)) {
    if (DevicePathEqual(Instance, Single)) {
      return true;
    }
  }
  return false;
}
