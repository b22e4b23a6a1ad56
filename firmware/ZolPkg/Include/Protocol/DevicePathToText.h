// The protocol that writes device paths in UEFI's text form.
#pragma once

#include <Protocol/DevicePath.h>

// Both return a pool string that the caller frees, or null.
struct EFI_DEVICE_PATH_TO_TEXT_PROTOCOL {
  static constexpr EFI_GUID Guid = "8B843E20-8132-4852-90CC-551A4E4A7F1C"_guid;

  CHAR16* (*ConvertDeviceNodeToText)(const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN DisplayOnly, BOOLEAN AllowShortcuts);
  CHAR16* (*ConvertDevicePathToText)(const EFI_DEVICE_PATH_PROTOCOL* Path, BOOLEAN DisplayOnly, BOOLEAN AllowShortcuts);
};
