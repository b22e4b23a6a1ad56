// The format of the PCD database, and the one that is built in.
#pragma once

#include <Ppi/Pcd.h>

namespace Dorvash {

// A row of PcdCallbacksPerToken callbacks for each local token. A null slot is free.
inline constexpr EFI_GUID PCD_CALLBACK_TABLE_GUID = "9B3ADA4F-AE56-4C24-8DEA-F03B7558AE50"_guid;
using PCD_CALLBACK_TABLE = EFI_PEI_PCD_PPI_CALLBACK[];

// A local token's word: an offset into the database, a size, and the kind of head at that offset. Without a kind the
// value itself lies there.
inline constexpr UINT32 TOKEN_OFFSET_MASK = 0x00FF'FFFF;
inline constexpr UINT32 DATUM_SIZE_SHIFT = 24;  // 1, 2, 4 or 8; 0 for a buffer, whose sizes are in PointerSizes.
inline constexpr UINT32 DATUM_SIZE_MASK = 0xF;
inline constexpr UINT32 TokenKindString = 0x1000'0000;
inline constexpr UINT32 TokenKindSkuEnabled = 0x2000'0000;
inline constexpr UINT32 TokenKindVpd = 0x4000'0000;
inline constexpr UINT32 TokenKindHii = 0x8000'0000;  // With TokenKindString, its default is a string.

struct [[gnu::packed]] STRING_TOKEN_HEAD {
  UINT32 StringOffset;  // Into StringPool.
};

struct [[gnu::packed]] VPD_TOKEN_HEAD {
  UINT32 VpdOffset;  // From PcdVpdBase.
};

// A value that lies in a UEFI variable.
struct [[gnu::packed]] HII_TOKEN_HEAD {
  UINT32 VariableNameOffset;  // Into StringPool.
  UINT32 DefaultOffset;
  UINT16 GuidIndex;
  UINT16 VariableOffset;
};
static_assert(sizeof(HII_TOKEN_HEAD) == 12);

// A value or a head for each SKU, in the order of the id list.
struct [[gnu::packed]] SKU_TOKEN_HEAD {
  UINT32 SkuValuesOffset;
  UINT32 SkuIdListOffset;
};

// Count ids follow.
struct SKU_ID_LIST {
  UINT8 Count;
};

// Gives a token of a GUID's space its local number. Such tokens come last among the local ones.
struct [[gnu::packed]] EX_TOKEN_MAP_ENTRY {
  UINT32 SpaceTokenNumber;
  UINT16 LocalIndex;
  UINT16 GuidIndex;
};

// The counts of a database, and where its tables lie.
struct PCD_DATABASE_LAYOUT {
  const void* Image;  // How the database starts out. What lies behind the image is zero.
  UINTN ImageSize;
  UINTN Size;

  UINTN LocalTokenCount;
  UINTN ExTokenCount;
  UINTN GuidCount;

  UINTN ExTokenMap;
  UINTN LocalTokens;
  UINTN TokenSpaceGuids;
  UINTN StringPool;
  // For each buffer token in turn: the size of a VPD value; else the largest size, then the current one of each SKU.
  UINTN PointerSizes;
  UINTN ActiveSkuId;
};

// A table that the build leaves empty still has one entry of zeros.
struct PCD_TOKEN_DATABASE {
  EX_TOKEN_MAP_ENTRY ExTokenMap[1];
  UINT32 LocalTokens[1];
  EFI_GUID TokenSpaceGuids[1];
  UINT8 StringPool[2];
  UINT16 PointerSizes[1];
  UINT8 Unused[3];
  UINT8 ActiveSkuId;
  UINT32 Padding;
  UINT64 ReservedVariableStore;
};
static_assert(sizeof(PCD_TOKEN_DATABASE) == 48);
static_assert(offsetof(PCD_TOKEN_DATABASE, ReservedVariableStore) == PCD_VARIABLE_STORE_OFFSET);

inline constexpr PCD_TOKEN_DATABASE BUILT_IN_DATABASE{
    .LocalTokens = {sizeof(UINT64) << DATUM_SIZE_SHIFT | PCD_VARIABLE_STORE_OFFSET},
};

inline FIXED PCD_DATABASE_LAYOUT PcdDatabaseLayout{
    .Image = &BUILT_IN_DATABASE,
    .ImageSize = offsetof(PCD_TOKEN_DATABASE, Padding),
    .Size = sizeof(PCD_TOKEN_DATABASE),
    .LocalTokenCount = 1,
    .ExTokenCount = 0,
    .GuidCount = 1,
    .ExTokenMap = offsetof(PCD_TOKEN_DATABASE, ExTokenMap),
    .LocalTokens = offsetof(PCD_TOKEN_DATABASE, LocalTokens),
    .TokenSpaceGuids = offsetof(PCD_TOKEN_DATABASE, TokenSpaceGuids),
    .StringPool = offsetof(PCD_TOKEN_DATABASE, StringPool),
    .PointerSizes = offsetof(PCD_TOKEN_DATABASE, PointerSizes),
    .ActiveSkuId = offsetof(PCD_TOKEN_DATABASE, ActiveSkuId),
};

}  // namespace Dorvash
