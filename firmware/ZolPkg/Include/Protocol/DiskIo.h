// UEFI disk I/O: a block device read and written at any byte offset, for any length.
#pragma once

#include <Uefi/Types.h>

inline constexpr UINT64 EFI_DISK_IO_PROTOCOL_REVISION = 0x0001'0000;

struct EFI_DISK_IO_PROTOCOL {
  static constexpr EFI_GUID Guid = "CE345171-BA0B-11D2-8E4F-00A0C969723B"_guid;

  UINT64 Revision;
  EFI_STATUS (*ReadDisk)(EFI_DISK_IO_PROTOCOL* This, UINT32 MediaId, UINT64 Offset, UINTN Size, void* Buffer);
  EFI_STATUS (*WriteDisk)(EFI_DISK_IO_PROTOCOL* This, UINT32 MediaId, UINT64 Offset, UINTN Size, const void* Buffer);
};
static_assert(sizeof(EFI_DISK_IO_PROTOCOL) == 24);
