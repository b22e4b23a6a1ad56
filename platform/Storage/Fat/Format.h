// The records of a FAT volume as they lie on the disk.
#pragma once

#include <Base.h>

namespace Fat {

struct [[gnu::packed]] BOOT_SECTOR {
  UINT8 Jump[3];
  CHAR8 OemName[8];
  UINT16 SectorSize;
  UINT8 SectorsPerCluster;
  UINT16 ReservedSectors;
  UINT8 TableCount;
  UINT16 RootEntries;
  UINT16 ShortSectorCount;  // 0: see SectorCount.
  UINT8 MediaKind;
  UINT16 ShortTableSectors;  // 0 marks FAT32.
  UINT16 SectorsPerTrack;
  UINT16 Heads;
  UINT32 HiddenSectors;
  UINT32 SectorCount;

  // FAT32 only
  UINT32 TableSectors;
  UINT16 TableFlags;
  UINT16 Version;
  UINT32 RootCluster;
  UINT16 SummarySector;
};
static_assert(sizeof(BOOT_SECTOR) == 50);

inline constexpr UINT16 TABLE_FLAG_UNMIRRORED = 0x80;
inline constexpr UINT16 TABLE_FLAG_ACTIVE_MASK = 0x0F;

// Where FAT32 notes how many clusters are free.
struct SUMMARY_SECTOR {
  static constexpr UINT32 LEAD_SIGNATURE = Signature32("RRaA");
  static constexpr UINT32 SIGNATURE = Signature32("rrAa");

  UINT32 LeadSignature;
  UINT8 Reserved[480];
  UINT32 Signature;
  UINT32 FreeClusters;
};
static_assert(sizeof(SUMMARY_SECTOR) == 492);

inline constexpr UINT32 NO_CLUSTER = 0;  // Also the table entry of a free cluster.
inline constexpr UINT32 FIRST_CLUSTER = 2;

// The other attribute bits are those of EFI_FILE_INFO.
inline constexpr UINT8 ATTRIBUTE_LABEL = 0x08;
inline constexpr UINT8 ATTRIBUTES_OF_LONG_NAME = 0x0F;
inline constexpr UINT8 ATTRIBUTE_MASK = 0x3F;

// The first byte of a directory slot.
inline constexpr UINT8 SLOT_END = 0x00;
inline constexpr UINT8 SLOT_DELETED = 0xE5;
inline constexpr UINT8 SLOT_STANDS_FOR_E5 = 0x05;

inline constexpr UINT8 CASE_LOWER_BASE = 0x08;
inline constexpr UINT8 CASE_LOWER_EXTENSION = 0x10;

inline constexpr UINTN BASE_LENGTH = 8;
inline constexpr UINTN EXTENSION_LENGTH = 3;
using SHORT_NAME = std::array<UINT8, BASE_LENGTH + EXTENSION_LENGTH>;  // Both parts are padded with blanks.

// Years count from 1980, and seconds in twos.
struct [[gnu::packed]] STAMP {
  UINT16 Time;  // hhhhhmmm mmmsssss
  UINT16 Date;  // yyyyyyym mmmddddd
};

struct [[gnu::packed]] SHORT_ENTRY {
  SHORT_NAME Name;
  UINT8 Attributes;
  UINT8 CaseFlags;
  UINT8 CreatedHundredths;
  STAMP Created;
  UINT16 AccessDate;
  UINT16 ClusterHigh;
  STAMP Modified;
  UINT16 ClusterLow;
  UINT32 Size;
};

// A long name lies in front of its short entry, in pieces, the last piece first.
struct [[gnu::packed]] LONG_ENTRY {
  static constexpr UINT8 LAST_PIECE = 0x40;
  static constexpr UINTN CHARACTERS = 13;

  UINT8 Ordinal;  // From 1 on.
  UINT8 Head[10];
  UINT8 Attributes;
  UINT8 Kind;
  UINT8 Checksum;  // Of the short name.
  UINT8 Middle[12];
  UINT16 Cluster;
  UINT8 Tail[4];
};

inline constexpr UINTN SLOT_SIZE = 32;
static_assert(sizeof(SHORT_ENTRY) == SLOT_SIZE && sizeof(LONG_ENTRY) == SLOT_SIZE);

inline constexpr UINT32 MAX_DIRECTORY_SLOTS = 0x1'0000;
inline constexpr UINTN MAX_NAME_LENGTH = 255;
inline constexpr UINTN MAX_NAME_PIECES = 20;
inline constexpr UINT64 MAX_FILE_SIZE = MAX_UINT32;

}  // namespace Fat
