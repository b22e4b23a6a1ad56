// The GUID partition table, with its checksums. The backup is left to the tools that repair disks.
#include <Library/ByteReader.h>
#include <Library/MathLib.h>

#include "Storage/Partition/Tables.h"

namespace Partition {
namespace {

// Reads the table in an order in which each step relies on the one before: ReadHeader checks the
// header, ReadEntries uses its fields to find and check the entries, and AddPartition holds each
// used entry against both the header and what the survey has found. The first failure ends the
// reading. Partitions found before it stay in the survey, but the error reaches the caller, which
// then makes no slices from them.
struct [[gnu::packed]] GPT_HEADER {
  UINT64 Signature;
  UINT32 Revision;
  UINT32 HeaderSize;
  UINT32 HeaderCrc;
  UINT32 Reserved;
  EFI_LBA OwnLba;
  EFI_LBA OtherLba;
  EFI_LBA FirstUsableLba;
  EFI_LBA LastUsableLba;
  EFI_GUID DiskGuid;
  EFI_LBA EntriesLba;
  UINT32 EntryCount;
  UINT32 EntrySize;
  UINT32 EntriesCrc;
};
static_assert(sizeof(GPT_HEADER) == 92);

struct [[gnu::packed]] GPT_ENTRY {
  EFI_GUID Type;
  EFI_GUID Unique;
  EFI_LBA FirstLba;
  EFI_LBA LastLba;
  UINT64 Attributes;
  CHAR16 Name[36];
};
static_assert(sizeof(GPT_ENTRY) == 128);

constexpr UINT64 GPT_SIGNATURE = Signature64("EFI PART");
constexpr EFI_LBA HEADER_LBA = 1;
// Count and size of the entries come from the disk, so this bounds the memory that a table can ask
// for.
constexpr UINT64 MAX_ENTRIES_SIZE = 1_MiB;
constexpr UINT64 ATTRIBUTE_NO_BLOCK_IO = 0x2;

EFI_STATUS ReadHeader(SURVEY& Survey, GPT_HEADER& Header) {
  RETURN_IF_ERROR(Survey.Read(HEADER_LBA, Header));
  // A header of at least 92 bytes has all the fields used here under its checksum, and one of at
  // most a block stays within what is read below.
  if (Header.Signature != GPT_SIGNATURE || Header.OwnLba != HEADER_LBA || Header.HeaderSize < sizeof(Header) ||
      Header.HeaderSize > Survey.BlockSize) {
    return EFI_VOLUME_CORRUPTED;
  }
  // The checksum covers HeaderSize bytes, which can be more than the structure holds, so the
  // header is read again at that length.
  std::array<UINT8, Storage::MAX_BLOCK_SIZE> Block;
  const MutableBytes Summed{Block.data(), Header.HeaderSize};
  RETURN_IF_ERROR(Survey.Disk.Read(HEADER_LBA * Survey.BlockSize, Summed));
  // The checksum was made with its own field set to zero.
  UnalignedWrite32(&Summed[offsetof(GPT_HEADER, HeaderCrc)], 0);
  return Crc32(Summed) == Header.HeaderCrc ? EFI_SUCCESS : EFI_VOLUME_CORRUPTED;
}

// The entries lie between the header and the first usable block, where no partition can reach them: a table that
// lets a partition's writes change its own entries would not be sound at the next start.
EFI_STATUS ReadEntries(SURVEY& Survey, const GPT_HEADER& Header, PoolVector<UINT8>& Entries) {
  // Widened first, as the product can exceed 32 bits. With 128 entries of 128 bytes, Size is
  // 16384, or 32 blocks of 512 bytes; entries from block 2 on then need a FirstUsableLba of at
  // least 34.
  const UINT64 Size = UINT64{Header.EntryCount} * Header.EntrySize;
  const UINT64 Blocks = AlignUp(Size, Survey.BlockSize) / Survey.BlockSize;
  const bool InPlace = Header.EntriesLba > HEADER_LBA && Header.FirstUsableLba <= Survey.Blocks &&
                       RangeFits(Header.EntriesLba, Blocks, Header.FirstUsableLba);
  if (Header.EntrySize < sizeof(GPT_ENTRY) || Size > MAX_ENTRIES_SIZE || !InPlace) {
    return EFI_VOLUME_CORRUPTED;
  }
  if (!Entries.Resize(Size)) {
    return EFI_OUT_OF_RESOURCES;
  }
  RETURN_IF_ERROR(Survey.Disk.Read(Header.EntriesLba * Survey.BlockSize, Entries));
  return Crc32(Entries) == Header.EntriesCrc ? EFI_SUCCESS : EFI_VOLUME_CORRUPTED;
}

EFI_STATUS AddPartition(SURVEY& Survey, const GPT_HEADER& Header, const GPT_ENTRY& Entry, UINT32 Number) {
  // LastLba is inclusive, so 34 to 2081 makes 2048 blocks. If the entry ends before it starts, the
  // subtraction wraps around, and the comparison of the two ends refuses it.
  const UINT64 Blocks = Entry.LastLba - Entry.FirstLba + 1;
  if (Entry.FirstLba < Header.FirstUsableLba || Entry.LastLba > Header.LastUsableLba ||
      Entry.FirstLba > Entry.LastLba || Blocks == 0 || !Survey.IsVacant(Entry.FirstLba, Blocks)) {
    return EFI_VOLUME_CORRUPTED;
  }
  return Survey.Add(HARDDRIVE_DEVICE_PATH{.PartitionNumber = Number,
                                          .PartitionStart = Entry.FirstLba,
                                          .PartitionSize = Blocks,
                                          .Signature = Entry.Unique,
                                          .MBRType = MBR_TYPE_GPT,
                                          .SignatureType = SIGNATURE_TYPE_GUID});
}

}  // namespace

EFI_STATUS ReadGpt(SURVEY& Survey) {
  GPT_HEADER Header;
  RETURN_IF_ERROR(ReadHeader(Survey, Header));
  PoolVector<UINT8> Entries;
  RETURN_IF_ERROR(ReadEntries(Survey, Header, Entries));
  ByteReader Reader{Entries};
  // Number counts unused and hidden entries too, so the partition in the third slot is number 3
  // even when the first two are empty.
  for (UINT32 Number = 1; !Reader.AtEnd(); ++Number) {
    // Takes a whole entry of EntrySize bytes but views only its first 128, so larger entries are
    // stepped over correctly. ReadEntries has refused smaller ones.
    const GPT_ENTRY& Entry = *ByteReader{Reader.Bytes(Header.EntrySize)}.View<GPT_ENTRY>();
    if (Entry.Type != ZERO_GUID && (Entry.Attributes & ATTRIBUTE_NO_BLOCK_IO) == 0) {
      RETURN_IF_ERROR(AddPartition(Survey, Header, Entry, Number));
    }
  }
  return EFI_SUCCESS;
}

}  // namespace Partition
