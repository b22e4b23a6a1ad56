// What kind of boot device a path leads to.
#pragma once

#include <Protocol/DevicePath.h>

enum class BOOT_TYPE : UINT32 {
  Floppy = 0x0201,
  Atapi = 0x0301,
  Scsi = 0x0302,
  Usb = 0x0305,
  Network = 0x030B,
  Sata = 0x0312,
  OtherMessaging = 0x03FF,
  Partition = 0x0401,
  CdRomImage = 0x0402,
  Legacy = 0x0501,
  Unknown = 0xFFFF,
};

// The first node that tells decides. A null path is unknown.
BOOT_TYPE BootTypeOfDevicePath(const EFI_DEVICE_PATH_PROTOCOL* DevicePath);
