// The block I/O protocol over a device's own routines.
#include "Storage/BlockDevice.h"

#include <Library/EventLib.h>

namespace Storage {

BlockDevice::BlockDevice(const EFI_BLOCK_IO_MEDIA& Initial)
    : EFI_BLOCK_IO_PROTOCOL{.Revision = EFI_BLOCK_IO_PROTOCOL_REVISION,
                            .Media = &Medium,
                            .Reset = [](EFI_BLOCK_IO_PROTOCOL*, BOOLEAN) { return EFI_SUCCESS; },
                            .ReadBlocks = OnRead,
                            .WriteBlocks = OnWrite,
                            .FlushBlocks = OnFlush},
      Medium{Initial} {}

EFI_STATUS BlockDevice::Admit(UINT32 MediaId, EFI_LBA Lba, UINTN Size, const void* Buffer) {
  if (!Medium.MediaPresent) {
    LookForMedium();
  }
  if (!Medium.MediaPresent) {
    return EFI_NO_MEDIA;
  }
  if (MediaId != Medium.MediaId) {
    return EFI_MEDIA_CHANGED;
  }
  if (Size % Medium.BlockSize != 0) {
    return EFI_BAD_BUFFER_SIZE;
  }
  const bool Valid = Buffer != nullptr && RangeFits(Lba, Size / Medium.BlockSize, Medium.LastBlock + 1);
  return Valid ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
}

EFI_STATUS BlockDevice::OnRead(EFI_BLOCK_IO_PROTOCOL* This, UINT32 MediaId, EFI_LBA Lba, UINTN Size, void* Buffer) {
  const TplGuard Exclusive{TPL_CALLBACK};
  auto& Device = *static_cast<BlockDevice*>(This);
  RETURN_IF_ERROR(Device.Admit(MediaId, Lba, Size, Buffer));
  return Size == 0 ? EFI_SUCCESS : Device.Read(Lba, MutableBytesAt(Buffer, Size));
}

EFI_STATUS BlockDevice::OnWrite(EFI_BLOCK_IO_PROTOCOL* This, UINT32 MediaId, EFI_LBA Lba, UINTN Size,
                                const void* Buffer) {
  const TplGuard Exclusive{TPL_CALLBACK};
  auto& Device = *static_cast<BlockDevice*>(This);
  RETURN_IF_ERROR(Device.Admit(MediaId, Lba, Size, Buffer));
  if (Device.Medium.ReadOnly) {
    return EFI_WRITE_PROTECTED;
  }
  return Size == 0 ? EFI_SUCCESS : Device.Write(Lba, BytesAt(Buffer, Size));
}

EFI_STATUS BlockDevice::OnFlush(EFI_BLOCK_IO_PROTOCOL* This) {
  const TplGuard Exclusive{TPL_CALLBACK};
  auto& Device = *static_cast<BlockDevice*>(This);
  return Device.Medium.MediaPresent ? Device.Flush() : EFI_NO_MEDIA;
}

}  // namespace Storage
