// Short-form paths, which name a boot device by its own properties and so survive its move to another port.
#pragma once

#include <Library/DevicePathLib.h>

#include "GenericBdsLib/BootImage.h"

// "HDDP" caches the full paths of the partitions found so far, the latest first, to spare connecting everything.
inline constexpr CHAR16 HDDP_CACHE[] = u"HDDP";
inline constexpr EFI_GUID HDDP_VENDOR_GUID = "FAB7E9E1-39DD-4F2B-8408-E20E906CB6DE"_guid;

// The full form of a path that begins with a hard-drive node. Null for any other path, and when no partition matches.
DevicePathPtr BdsLibExpandHardDriveShortForm(const EFI_DEVICE_PATH_PROTOCOL* ShortForm);

// The path's first USB class or WWID node, or null.
const EFI_DEVICE_PATH_PROTOCOL* FindUsbShortFormNode(const EFI_DEVICE_PATH_PROTOCOL* DevicePath);

// Loads the image from the first device that matches that node and has one. Not-found for a path without such a node.
LOAD_RESULT ExpandUsbShortFormAndLoad(const EFI_DEVICE_PATH_PROTOCOL* DevicePath);
