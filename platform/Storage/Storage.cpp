// Installs the storage drivers.
#include "Storage/Storage.h"

#include "Storage/DiskIo/Driver.h"
#include "Storage/Fat/Driver.h"
#include "Storage/Ide/Driver.h"
#include "Storage/Partition/Driver.h"

EFI_STATUS Storage::Install() {
  RETURN_IF_ERROR(Ide::Install());
  RETURN_IF_ERROR(DiskIo::Install());
  // In this order a disk's partition table wins over the remains of a volume that once filled the whole disk.
  RETURN_IF_ERROR(Partition::Install());
  return Fat::Install();
}
