// What holds for a volume as a whole: whether it is there, whether it may be changed, and its free-space summary.
#include "Storage/Fat/Volume.h"

#include "Storage/Fat/Check.h"

namespace Fat {

Volume::Volume(EFI_BLOCK_IO_PROTOCOL& Device, const GEOMETRY& Layout)
    : Geometry{Layout},
      Table{Device, Geometry},
      Disk{Device, Storage::MAX_BLOCK_SIZE},
      Device{&Device},
      MediaId{Device.Media->MediaId} {
  // A change of the table never reaches the disk before the directory entries that were changed ahead of it.
  Table.WritesAfter(Disk);
}

EFI_STATUS Volume::CheckMedium() const {
  if (Device == nullptr || !Device->Media->MediaPresent) {
    return EFI_NO_MEDIA;
  }
  return Device->Media->MediaId == MediaId ? EFI_SUCCESS : EFI_MEDIA_CHANGED;
}

// With sectors smaller than the device's blocks, one block could belong to both caches.
bool Volume::IsReadOnly() const {
  return Device->Media->ReadOnly || Geometry.SectorSize < Device->Media->BlockSize;
}

EFI_STATUS Volume::PermitChanges() {
  if (IsReadOnly()) {
    return EFI_WRITE_PROTECTED;
  }
  if (Table.HasFailed() || Disk.HasFailed()) {
    return EFI_DEVICE_ERROR;
  }
  const EFI_STATUS Status = Verdict ? *Verdict : CheckDirectoryTree(*this);
  if (Status == EFI_SUCCESS || Status == EFI_VOLUME_CORRUPTED) {
    Verdict = Status;
  }
  return Status;
}

EFI_STATUS Volume::Flush() {
  RETURN_IF_ERROR(Disk.Commit());
  RETURN_IF_ERROR(Table.Commit());
  RETURN_IF_ERROR(UpdateSummary());
  const UINTN Writes = Table.WriteCount() + Disk.WriteCount();
  if (Writes != FlushedWrites) {
    RETURN_IF_ERROR(Device->FlushBlocks(Device));
    FlushedWrites = Writes;
  }
  return EFI_SUCCESS;
}

EFI_STATUS Volume::UpdateSummary() {
  const INT64 Change = Table.TakeFreeChange();
  if (Change == 0 || Geometry.SummaryOffset == 0) {
    return EFI_SUCCESS;
  }
  SUMMARY_SECTOR Summary;
  RETURN_IF_ERROR(Disk.Read(Geometry.SummaryOffset, MutableBytesOf(Summary)));
  if (Summary.LeadSignature != SUMMARY_SECTOR::LEAD_SIGNATURE || Summary.Signature != SUMMARY_SECTOR::SIGNATURE ||
      Summary.FreeClusters > Geometry.ClusterCount) {
    return EFI_SUCCESS;
  }
  // Should the count have been stale and now pass its bounds, it reads as unknown.
  Summary.FreeClusters += Change;
  RETURN_IF_ERROR(Disk.Write(Geometry.SummaryOffset, BytesOf(Summary)));
  return Disk.Commit();
}

}  // namespace Fat
