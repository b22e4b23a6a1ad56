// El Torito: the boot images that the catalogue of an ISO 9660 disc lists.
#include "Storage/BlockDevice.h"
#include "Storage/Partition/Tables.h"

namespace Partition {
namespace {

using Storage::CD_BLOCK_SIZE;

constexpr EFI_LBA BOOT_RECORD_LBA = 17;
constexpr UINT32 IMAGE_SECTOR_SIZE = 512;

struct [[gnu::packed]] BOOT_RECORD {
  CHAR8 Identity[39];  // The descriptor's type, standard and version, and the boot system.
  UINT8 Unused[32];
  UINT32 CatalogueLba;
};
static_assert(sizeof(BOOT_RECORD) == 75);

constexpr BOOT_RECORD EXPECTED_RECORD{"\0CD001\1EL TORITO SPECIFICATION", {}, 0};

struct CATALOGUE_ENTRY {
  UINT8 Kind;
  UINT8 Emulation;
  UINT16 LoadSegment;
  UINT8 SystemType;
  UINT8 Unused;
  UINT16 Sectors;
  UINT32 ImageLba;
  UINT8 Criteria[20];
};
static_assert(sizeof(CATALOGUE_ENTRY) == 32);

constexpr UINT8 KIND_BOOTABLE = 0x88;
constexpr UINT16 VALIDATION_KEY = 0xAA55;

// Section headers stand between the entries, and are told from them by their kind.
struct CATALOGUE {
  std::array<UINT16, 16> Validation;
  CATALOGUE_ENTRY Entries[63];
};
static_assert(sizeof(CATALOGUE) == CD_BLOCK_SIZE);

bool IsValid(const CATALOGUE& Catalogue) {
  UINT16 Sum = 0;
  for (const UINT16 Word : Catalogue.Validation) {
    Sum += Word;
  }
  return Sum == 0 && Catalogue.Validation.back() == VALIDATION_KEY;
}

// A count of one block or less is no size: it is what a BIOS should load, or stands for an image too large to count.
UINT64 BlocksOf(const CATALOGUE_ENTRY& Entry, UINT64 BlocksBehindStart) {
  const UINT64 Blocks = AlignUp(UINT64{Entry.Sectors} * IMAGE_SECTOR_SIZE, CD_BLOCK_SIZE) / CD_BLOCK_SIZE;
  return Blocks > 1 ? std::min(Blocks, BlocksBehindStart) : BlocksBehindStart;
}

}  // namespace

EFI_STATUS ReadElTorito(SURVEY& Survey) {
  if (Survey.BlockSize != CD_BLOCK_SIZE || Survey.Blocks <= BOOT_RECORD_LBA) {
    return EFI_NOT_FOUND;
  }
  BOOT_RECORD Record;
  RETURN_IF_ERROR(Survey.Read(BOOT_RECORD_LBA, Record));
  if (!BytesEqual(BytesOf(Record.Identity), BytesOf(EXPECTED_RECORD.Identity))) {
    return EFI_NOT_FOUND;
  }
  CATALOGUE Catalogue;
  RETURN_IF_ERROR(Survey.Read(Record.CatalogueLba, Catalogue));
  if (!IsValid(Catalogue)) {
    return EFI_VOLUME_CORRUPTED;
  }
  UINT32 Number = 0;
  for (const CATALOGUE_ENTRY& Entry : Catalogue.Entries) {
    if (Entry.Kind == KIND_BOOTABLE && Entry.ImageLba < Survey.Blocks) {
      RETURN_IF_ERROR(Survey.Add(CDROM_DEVICE_PATH{.BootEntry = Number++,
                                                   .PartitionStart = Entry.ImageLba,
                                                   .PartitionSize = BlocksOf(Entry, Survey.Blocks - Entry.ImageLba)}));
    }
  }
  return EFI_SUCCESS;
}

}  // namespace Partition
