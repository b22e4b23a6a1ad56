// The formats of a firmware volume, of the files in it and of the sections in a file.
#pragma once

#include <Base.h>

// A three-byte little-endian size that reads and assigns as a plain number.
class Size24 {
 public:
  static constexpr UINT32 MAX = 0xFF'FFFF;

  Size24() = default;
  constexpr Size24(UINT32 Value)
      : Stored{static_cast<UINT8>(Value), static_cast<UINT8>(Value >> 8), static_cast<UINT8>(Value >> 16)} {}
  constexpr operator UINT32() const { return static_cast<UINT32>(Stored[0] | Stored[1] << 8 | Stored[2] << 16); }

 private:
  UINT8 Stored[3];
};

// Volumes

inline constexpr EFI_GUID EFI_FIRMWARE_FILE_SYSTEM2_GUID = "8C8CE578-8A3D-4F1C-9935-896185C32DD3"_guid;
// The same format with files and sections of 16 MiB and more.
inline constexpr EFI_GUID EFI_FIRMWARE_FILE_SYSTEM3_GUID = "5473C07A-3DCB-4DCA-BD6F-1E9689E7349A"_guid;

inline constexpr UINT32 EFI_FVH_SIGNATURE = Signature32("_FVH");
inline constexpr UINT8 EFI_FVH_REVISION = 2;

inline constexpr UINT32 EFI_FVB2_MEMORY_MAPPED = 0x0000'0400;
inline constexpr UINT32 EFI_FVB2_ERASE_POLARITY = 0x0000'0800;  // Erased bytes read 0xFF.
inline constexpr UINT32 EFI_FVB2_ALIGNMENT = 0x001F'0000;       // The exponent of the volume's alignment.
inline constexpr UINT32 EFI_FVB2_ALIGNMENT_SHIFT = 16;

struct [[gnu::packed]] EFI_FV_BLOCK_MAP_ENTRY {
  UINT32 NumBlocks;
  UINT32 Length;
};

// Packed, like every record here: a volume inside a section is only four-byte aligned.
struct [[gnu::packed]] EFI_FIRMWARE_VOLUME_HEADER {
  UINT8 ZeroVector[16];
  EFI_GUID FileSystemGuid;
  UINT64 FvLength;
  UINT32 Signature;
  UINT32 Attributes;
  UINT16 HeaderLength;
  UINT16 Checksum;
  UINT16 ExtHeaderOffset;
  UINT8 Reserved;
  UINT8 Revision;
  EFI_FV_BLOCK_MAP_ENTRY BlockMap[1];  // Goes on up to an entry of zeros.
};
static_assert(sizeof(EFI_FIRMWARE_VOLUME_HEADER) == 64);

struct [[gnu::packed]] EFI_FIRMWARE_VOLUME_EXT_HEADER {
  EFI_GUID FvName;
  UINT32 ExtHeaderSize;
};
static_assert(sizeof(EFI_FIRMWARE_VOLUME_EXT_HEADER) == 20);

// Files

enum EFI_FV_FILETYPE : UINT8 {
  EFI_FV_FILETYPE_ALL = 0x00,
  EFI_FV_FILETYPE_RAW = 0x01,
  EFI_FV_FILETYPE_FREEFORM = 0x02,
  EFI_FV_FILETYPE_SECURITY_CORE = 0x03,
  EFI_FV_FILETYPE_PEI_CORE = 0x04,
  EFI_FV_FILETYPE_DXE_CORE = 0x05,
  EFI_FV_FILETYPE_PEIM = 0x06,
  EFI_FV_FILETYPE_DRIVER = 0x07,
  EFI_FV_FILETYPE_COMBINED_PEIM_DRIVER = 0x08,
  EFI_FV_FILETYPE_APPLICATION = 0x09,
  EFI_FV_FILETYPE_FIRMWARE_VOLUME_IMAGE = 0x0B,
  EFI_FV_FILETYPE_FFS_PAD = 0xF0,

  // Not a type of PI: as a search type it selects every file that the PEI dispatcher handles.
  FFS_SEARCH_DISPATCH = 0xFF,
};

// The attributes in a file's header.
inline constexpr UINT8 FFS_ATTRIB_LARGE_FILE = 0x01;
inline constexpr UINT8 FFS_ATTRIB_FIXED = 0x04;
inline constexpr UINT8 FFS_ATTRIB_DATA_ALIGNMENT = 0x38;
inline constexpr UINT8 FFS_ATTRIB_DATA_ALIGNMENT_SHIFT = 3;
inline constexpr UINT8 FFS_ATTRIB_CHECKSUM = 0x40;

// The attributes that the services report: an alignment exponent, and these.
using EFI_FV_FILE_ATTRIBUTES = UINT32;
inline constexpr EFI_FV_FILE_ATTRIBUTES EFI_FV_FILE_ATTRIB_FIXED = 0x100;
inline constexpr EFI_FV_FILE_ATTRIBUTES EFI_FV_FILE_ATTRIB_MEMORY_MAPPED = 0x200;

// Flash can only program bits, so a file goes through its life by gaining them; the highest one counts.
inline constexpr UINT8 EFI_FILE_HEADER_CONSTRUCTION = 0x01;
inline constexpr UINT8 EFI_FILE_HEADER_VALID = 0x02;
inline constexpr UINT8 EFI_FILE_DATA_VALID = 0x04;
inline constexpr UINT8 EFI_FILE_MARKED_FOR_UPDATE = 0x08;
inline constexpr UINT8 EFI_FILE_DELETED = 0x10;
inline constexpr UINT8 EFI_FILE_HEADER_INVALID = 0x20;

// Stands in for the data checksum of a file without FFS_ATTRIB_CHECKSUM.
inline constexpr UINT8 FFS_FIXED_CHECKSUM = 0xAA;
inline constexpr UINTN FFS_FILE_ALIGNMENT = 8;

struct [[gnu::packed]] EFI_FFS_FILE_HEADER {
  EFI_GUID Name;
  UINT8 HeaderChecksum;
  UINT8 FileChecksum;
  EFI_FV_FILETYPE Type;
  UINT8 Attributes;
  Size24 Size;  // With the header.
  UINT8 State;
};
static_assert(sizeof(EFI_FFS_FILE_HEADER) == 24);

struct [[gnu::packed]] EFI_FFS_FILE_HEADER2 : EFI_FFS_FILE_HEADER {
  UINT32 ExtendedSize;
};
static_assert(sizeof(EFI_FFS_FILE_HEADER2) == 28);

// Its raw section lists the files that run first, in order and whatever their dependency expressions say.
inline constexpr EFI_GUID PEI_APRIORI_FILE_NAME_GUID = "1B45CC0A-156A-428A-AF62-49864DA0E6E6"_guid;

// Sections

enum EFI_SECTION_TYPE : UINT8 {
  EFI_SECTION_ALL = 0x00,
  EFI_SECTION_COMPRESSION = 0x01,
  EFI_SECTION_GUID_DEFINED = 0x02,
  EFI_SECTION_PE32 = 0x10,
  EFI_SECTION_TE = 0x12,
  EFI_SECTION_DXE_DEPEX = 0x13,
  EFI_SECTION_VERSION = 0x14,
  EFI_SECTION_USER_INTERFACE = 0x15,
  EFI_SECTION_FIRMWARE_VOLUME_IMAGE = 0x17,
  EFI_SECTION_RAW = 0x19,
  EFI_SECTION_PEI_DEPEX = 0x1B,
};

inline constexpr UINTN FFS_SECTION_ALIGNMENT = 4;

struct [[gnu::packed]] EFI_COMMON_SECTION_HEADER {
  Size24 Size;  // With the header. Size24::MAX announces the longer header.
  EFI_SECTION_TYPE Type;
};
static_assert(sizeof(EFI_COMMON_SECTION_HEADER) == 4);

struct [[gnu::packed]] EFI_COMMON_SECTION_HEADER2 : EFI_COMMON_SECTION_HEADER {
  UINT32 ExtendedSize;
};
static_assert(sizeof(EFI_COMMON_SECTION_HEADER2) == 8);

struct [[gnu::packed]] EFI_GUID_DEFINED_SECTION : EFI_COMMON_SECTION_HEADER {
  EFI_GUID SectionDefinitionGuid;
  UINT16 DataOffset;
  UINT16 Attributes;
};
static_assert(sizeof(EFI_GUID_DEFINED_SECTION) == 24);
