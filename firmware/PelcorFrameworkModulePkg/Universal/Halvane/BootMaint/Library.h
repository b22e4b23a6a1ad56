// Small routines that the menus, the writers and the file explorer share.
#pragma once

#include <Library/DevicePathLib.h>
#include <Library/FileHandleLib.h>
#include <Library/PoolBuffer.h>

namespace Halvane {

// These three give nothing on any failure.
FilePtr VolumeRootOpen(EFI_HANDLE Volume);
PoolPtr<EFI_FILE_INFO> FileInfoFetch(EFI_FILE_PROTOCOL* File);
PoolBuffer VolumeLabelFetch(EFI_FILE_PROTOCOL* Root);

// Deletes a global variable of the attributes that the writers give. One that does not exist is no error.
EFI_STATUS VariableRemove(const CHAR16* Name);

// Running out of memory is an assertion.
PoolString StrClone(const CHAR16* String);

// Zero for a null path.
UINTN PathInstanceCount(const EFI_DEVICE_PATH_PROTOCOL* DevicePath);

// The platform's friendly name for a console device, or null. This one has no such names.
PoolString ConsoleNameLookup(const EFI_DEVICE_PATH_PROTOCOL* DevicePath);

}  // namespace Halvane
