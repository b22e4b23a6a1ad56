// UEFI block I/O: a disk, a CD drive or a partition, seen as numbered blocks.
#pragma once

#include <Uefi/Types.h>

struct EFI_BLOCK_IO_MEDIA {
  UINT32 MediaId;  // Changes whenever the medium does.
  BOOLEAN RemovableMedia;
  BOOLEAN MediaPresent;
  BOOLEAN LogicalPartition;
  BOOLEAN ReadOnly;
  BOOLEAN WriteCaching;
  UINT32 BlockSize;
  UINT32 IoAlign;
  EFI_LBA LastBlock;
};
static_assert(sizeof(EFI_BLOCK_IO_MEDIA) == 32);

inline constexpr UINT64 EFI_BLOCK_IO_PROTOCOL_REVISION = 0x0001'0000;

struct EFI_BLOCK_IO_PROTOCOL {
  static constexpr EFI_GUID Guid = "964E5B21-6459-11D2-8E39-00A0C969723B"_guid;

  UINT64 Revision;
  EFI_BLOCK_IO_MEDIA* Media;
  EFI_STATUS (*Reset)(EFI_BLOCK_IO_PROTOCOL* This, BOOLEAN ExtendedVerification);
  EFI_STATUS (*ReadBlocks)(EFI_BLOCK_IO_PROTOCOL* This, UINT32 MediaId, EFI_LBA Lba, UINTN Size, void* Buffer);
  EFI_STATUS (*WriteBlocks)(EFI_BLOCK_IO_PROTOCOL* This, UINT32 MediaId, EFI_LBA Lba, UINTN Size, const void* Buffer);
  EFI_STATUS (*FlushBlocks)(EFI_BLOCK_IO_PROTOCOL* This);
};
static_assert(sizeof(EFI_BLOCK_IO_PROTOCOL) == 48);
