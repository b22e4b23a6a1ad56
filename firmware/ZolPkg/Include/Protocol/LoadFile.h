// A device that delivers a file without having a file system, such as a network card.
#pragma once

#include <Uefi/Types.h>

struct EFI_LOAD_FILE_PROTOCOL {
  static constexpr EFI_GUID Guid = "56EC3091-954C-11D2-8E3F-00A0C969723B"_guid;

  EFI_STATUS (*LoadFile)(EFI_LOAD_FILE_PROTOCOL* This, const EFI_DEVICE_PATH_PROTOCOL* FilePath, BOOLEAN BootPolicy,
                         UINTN* BufferSize, void* Buffer);
};
