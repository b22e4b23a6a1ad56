// A mounted FAT volume.
#pragma once

#include "Storage/Fat/Table.h"

namespace Fat {

class Volume {
 public:
  Volume(EFI_BLOCK_IO_PROTOCOL& Device, const GEOMETRY& Layout);

  // The device is about to go away, though files may still be open.
  void Detach() { Device = nullptr; }

  // Fails once the device or its medium is gone. Nothing else may be called then.
  EFI_STATUS CheckMedium() const;

  bool IsReadOnly() const;

  // Comes before every change. The first call checks the whole directory tree: a damaged volume is never written to.
  EFI_STATUS PermitChanges();

  // Makes the changes so far outlast a power cut. Without any, it leaves the device alone.
  EFI_STATUS Flush();

  const GEOMETRY Geometry;
  AllocationTable Table;
  Storage::DiskCache Disk;  // For everything but the table.

 private:
  EFI_STATUS UpdateSummary();

  EFI_BLOCK_IO_PROTOCOL* Device;
  const UINT32 MediaId;
  std::optional<EFI_STATUS> Verdict;
  UINTN FlushedWrites = 0;
};

}  // namespace Fat
