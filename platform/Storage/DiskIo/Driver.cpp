// Disk I/O over a block device. Each request goes through a cache of its own, one block wide, so the parts of blocks
// at its ends are read, and written back whole, while the blocks between them go straight to the caller's buffer.
// Nothing is kept between requests: the blocks can also change through the device's Block I/O.
#include "Storage/DiskIo/Driver.h"

#include <Library/EventLib.h>
#include <Protocol/DiskIo.h>

#include "DriverModel/Driver.h"
#include "Storage/DiskCache.h"

namespace DiskIo {
namespace {

class Disk : public DriverOn<EFI_BLOCK_IO_PROTOCOL>, EFI_DISK_IO_PROTOCOL {
 public:
  Disk() : EFI_DISK_IO_PROTOCOL{EFI_DISK_IO_PROTOCOL_REVISION, OnRead, OnWrite} {}

  static bool Supports(EFI_HANDLE, EFI_BLOCK_IO_PROTOCOL&, RemainingPath) { return true; }

  EFI_STATUS Start(RemainingPath) { return Publish<EFI_DISK_IO_PROTOCOL>(this); }

 private:
  static EFI_STATUS OnRead(EFI_DISK_IO_PROTOCOL* This, UINT32 MediaId, UINT64 Offset, UINTN Size, void* Buffer) {
    const TplGuard Exclusive{TPL_CALLBACK};
    auto& Self = *static_cast<Disk*>(This);
    RETURN_IF_ERROR(Self.Admit(MediaId, Offset, Size, Buffer));
    return Self.Cache().Read(Offset, MutableBytesAt(Buffer, Size));
  }

  static EFI_STATUS OnWrite(EFI_DISK_IO_PROTOCOL* This, UINT32 MediaId, UINT64 Offset, UINTN Size, const void* Buffer) {
    const TplGuard Exclusive{TPL_CALLBACK};
    auto& Self = *static_cast<Disk*>(This);
    RETURN_IF_ERROR(Self.Admit(MediaId, Offset, Size, Buffer));
    if (Self.Parent()->Media->ReadOnly) {
      return EFI_WRITE_PROTECTED;
    }
    Storage::DiskCache Cache = Self.Cache();
    RETURN_IF_ERROR(Cache.Write(Offset, BytesAt(Buffer, Size)));
    return Cache.Commit();
  }

  Storage::DiskCache Cache() const { return {*Parent(), Parent()->Media->BlockSize}; }

  // The medium is checked before the range, which only means something on the medium that the caller knows.
  EFI_STATUS Admit(UINT32 MediaId, UINT64 Offset, UINTN Size, const void* Buffer) const {
    const EFI_BLOCK_IO_MEDIA& Media = *Parent()->Media;
    if (!Media.MediaPresent || Media.BlockSize == 0) {
      return EFI_NO_MEDIA;
    }
    if (MediaId != Media.MediaId) {
      return EFI_MEDIA_CHANGED;
    }
    const bool Valid = (Buffer != nullptr || Size == 0) && RangeFits(Offset, Size, Storage::SizeOfMedium(Media));
    return Valid ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
  }
};

}  // namespace

EFI_STATUS Install() {
  return InstallDriver<Disk>();
}

}  // namespace DiskIo
