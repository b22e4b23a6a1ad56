// Reading the variables of the boot flow, whose values may come from a disk or an operating system and are not trusted.
#pragma once

#include <Library/DevicePathLib.h>
#include <Library/VariableLib.h>

// Without a block when the variable is absent or cannot be read.
inline PoolBuffer BdsLibReadVariable(const CHAR16* Name, const EFI_GUID& VendorGuid = EFI_GLOBAL_VARIABLE_GUID) {
  return VariableRead(Name, VendorGuid);
}

// Null also when the value is not a device path that ends within it.
DevicePathPtr ReadDevicePathVariable(const CHAR16* Name, const EFI_GUID& VendorGuid = EFI_GLOBAL_VARIABLE_GUID);

// The instances of Multi, but for those that begin with Single or with which Single begins. Null when none is left.
DevicePathPtr BdsLibRemoveMatchingInstances(const EFI_DEVICE_PATH_PROTOCOL* Multi,
                                            const EFI_DEVICE_PATH_PROTOCOL* Single);

// Whether Single is exactly one of the instances of Multi. Either may be null.
bool BdsLibHasInstance(const EFI_DEVICE_PATH_PROTOCOL* Multi, const EFI_DEVICE_PATH_PROTOCOL* Single);
