// What the readers of partition tables share.
#include "Storage/Partition/Tables.h"

namespace Partition {

SURVEY::SURVEY(EFI_BLOCK_IO_PROTOCOL& Device)
    : BlockSize{Device.Media->BlockSize}, Blocks{Device.Media->LastBlock + 1}, Disk{Device, Storage::MAX_BLOCK_SIZE} {}

bool SURVEY::IsVacant(EFI_LBA Start, UINT64 Count) const {
  return RangeFits(Start, Count, Blocks) && std::ranges::none_of(Found, [&](const PARTITION& Other) {
           return Start < Other.Start + Other.Blocks && Other.Start < Start + Count;
         });
}

EFI_STATUS SURVEY::Add(PARTITION Partition) {
  return Partition.Node && Found.Append(std::move(Partition)) ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

}  // namespace Partition
