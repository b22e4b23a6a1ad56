// What the readers of partition tables share.
#include "Storage/Partition/Tables.h"

namespace Partition {

// Keeps the ranges that table readers have found or claimed, so that later ones can be held
// against them. Add does not look for overlaps itself: the MBR and GPT readers ask IsVacant first.
SURVEY::SURVEY(EFI_BLOCK_IO_PROTOCOL& Device)
    : BlockSize{Device.Media->BlockSize}, Blocks{Device.Media->LastBlock + 1}, Disk{Device, Storage::MAX_BLOCK_SIZE} {}

bool SURVEY::IsVacant(EFI_LBA Start, UINT64 Count) const {
  const auto Overlaps = [&](EFI_LBA OtherStart, UINT64 OtherCount) {
    return Start < OtherStart + OtherCount && OtherStart < Start + Count;
  };
  // RangeFits comes first, so that Start + Count cannot wrap around in Overlaps. Ranges that only
  // touch, such as 10 to 14 and 15 to 19, do not overlap.
  return RangeFits(Start, Count, Blocks) &&
         std::ranges::none_of(Found, [&](const PARTITION& Other) { return Overlaps(Other.Start, Other.Blocks); }) &&
         std::ranges::none_of(TableBlocks, [&](EFI_LBA Lba) { return Overlaps(Lba, 1); });
}

EFI_STATUS SURVEY::ClaimForTable(EFI_LBA Lba) {
  if (!IsVacant(Lba, 1)) {
    return EFI_VOLUME_CORRUPTED;
  }
  return TableBlocks.Append(Lba) ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS SURVEY::Add(PARTITION Partition) {
  return Partition.Node && Found.Append(std::move(Partition)) ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

}  // namespace Partition
