// The master boot record: four primary partitions, of which an extended one holds a chain of logical ones.
#include "Storage/Partition/Tables.h"

namespace Partition {
namespace {

struct [[gnu::packed]] MBR_ENTRY {
  UINT8 BootIndicator;
  UINT8 StartChs[3];
  UINT8 Type;
  UINT8 EndChs[3];
  UINT32 Start;
  UINT32 Blocks;
};

struct [[gnu::packed]] MBR {
  UINT8 BootCode[440];
  UINT32 DiskSignature;
  UINT16 Reserved;
  MBR_ENTRY Entries[4];
  UINT16 Signature;
};
static_assert(sizeof(MBR) == 512);

constexpr UINT16 MBR_SIGNATURE = 0xAA55;
constexpr UINT8 BOOTABLE = 0x80;
constexpr UINT8 TYPE_PROTECTIVE = 0xEE;
constexpr UINT32 FIRST_LOGICAL_NUMBER = 5;
constexpr UINT32 MAX_CHAIN_LENGTH = 128;

// Some formatters enter a volume that fills the whole disk in its own boot sector, as a partition from block 0 on.
bool IsUsed(const MBR_ENTRY& Entry) {
  return Entry.Type != 0 && Entry.Start != 0 && Entry.Blocks != 0;
}

// The types that DOS, Windows and Linux give it.
bool IsExtended(const MBR_ENTRY& Entry) {
  return Entry.Type == 0x05 || Entry.Type == 0x0F || Entry.Type == 0x85;
}

// A volume's boot sector ends in the same signature, but has code or text in the table's place.
bool HasTable(const MBR& Record) {
  return Record.Signature == MBR_SIGNATURE && std::ranges::all_of(Record.Entries, [](const MBR_ENTRY& Entry) {
           return (Entry.BootIndicator & ~BOOTABLE) == 0;
         });
}

EFI_STATUS AddPartition(SURVEY& Survey, const MBR& Master, UINT32 Number, EFI_LBA Start, UINT64 Blocks) {
  if (!Survey.IsVacant(Start, Blocks)) {
    return EFI_VOLUME_CORRUPTED;
  }
  return Survey.Add(HARDDRIVE_DEVICE_PATH{.PartitionNumber = Number,
                                          .PartitionStart = Start,
                                          .PartitionSize = Blocks,
                                          .Signature = {Master.DiskSignature, 0, 0, {}},
                                          .MBRType = MBR_TYPE_PCAT,
                                          .SignatureType = SIGNATURE_TYPE_MBR});
}

// Each record of the chain places its partition from itself on, and the next record from the extended partition on.
EFI_STATUS AddLogicalPartitions(SURVEY& Survey, const MBR& Master, const MBR_ENTRY& Extended) {
  UINT32 Number = FIRST_LOGICAL_NUMBER;
  UINT64 Offset = 0;
  for (UINT32 Length = 0; Length < MAX_CHAIN_LENGTH && Offset < Extended.Blocks; ++Length) {
    MBR Record;
    RETURN_IF_ERROR(Survey.Read(Extended.Start + Offset, Record));
    if (!HasTable(Record)) {
      return Length == 0 ? EFI_SUCCESS : EFI_VOLUME_CORRUPTED;
    }
    RETURN_IF_ERROR(Survey.ClaimForTable(Extended.Start + Offset));
    if (const MBR_ENTRY& Logical = Record.Entries[0]; IsUsed(Logical)) {
      if (!RangeFits(Offset + Logical.Start, Logical.Blocks, Extended.Blocks)) {
        return EFI_VOLUME_CORRUPTED;
      }
      RETURN_IF_ERROR(AddPartition(Survey, Master, Number++, Extended.Start + Offset + Logical.Start, Logical.Blocks));
    }
    if (!IsExtended(Record.Entries[1])) {
      return EFI_SUCCESS;
    }
    Offset = Record.Entries[1].Start;
  }
  return EFI_VOLUME_CORRUPTED;
}

}  // namespace

EFI_STATUS ReadMbr(SURVEY& Survey) {
  MBR Master;
  RETURN_IF_ERROR(Survey.Read(0, Master));
  if (!HasTable(Master) || std::ranges::none_of(Master.Entries, IsUsed)) {
    return EFI_NOT_FOUND;
  }
  if (std::ranges::any_of(Master.Entries, [](const MBR_ENTRY& Entry) { return Entry.Type == TYPE_PROTECTIVE; })) {
    return ReadGpt(Survey);
  }
  UINT32 Number = 0;
  for (const MBR_ENTRY& Entry : Master.Entries) {
    ++Number;
    if (IsUsed(Entry)) {
      RETURN_IF_ERROR(IsExtended(Entry) ? AddLogicalPartitions(Survey, Master, Entry)
                                        : AddPartition(Survey, Master, Number, Entry.Start, Entry.Blocks));
    }
  }
  return EFI_SUCCESS;
}

}  // namespace Partition
