// Checks a boot sector and works out the volume's areas.
#include "Storage/Fat/Geometry.h"

#include "Storage/DiskCache.h"

namespace Fat {
namespace {

constexpr UINT32 MAX_FAT12_CLUSTERS = 4084;
constexpr UINT32 MAX_FAT16_CLUSTERS = 65524;
constexpr UINT32 MAX_FAT32_CLUSTERS = 0x0FFF'FFF5;

constexpr UINT8 REMOVABLE_MEDIA_KIND = 0xF0;
constexpr UINT8 FIRST_OTHER_MEDIA_KIND = 0xF8;

bool IsPlausible(const BOOT_SECTOR& Boot) {
  const UINT32 SectorSize = Boot.SectorSize;
  return std::has_single_bit(SectorSize) && SectorSize >= Storage::MIN_BLOCK_SIZE &&
         SectorSize <= Storage::MAX_BLOCK_SIZE && std::has_single_bit(Boot.SectorsPerCluster) &&
         Boot.ReservedSectors != 0 && Boot.TableCount != 0 &&
         (Boot.MediaKind == REMOVABLE_MEDIA_KIND || Boot.MediaKind >= FIRST_OTHER_MEDIA_KIND);
}

bool AddFat32Fields(const BOOT_SECTOR& Boot, GEOMETRY& Geometry) {
  Geometry.RootCluster = Boot.RootCluster;
  if (Boot.SummarySector < Boot.ReservedSectors) {
    Geometry.SummaryOffset = UINT64{Boot.SummarySector} * Boot.SectorSize;
  }
  if ((Boot.TableFlags & TABLE_FLAG_UNMIRRORED) != 0) {
    const UINT32 Active = Boot.TableFlags & TABLE_FLAG_ACTIVE_MASK;
    if (Active >= Boot.TableCount) {
      return false;
    }
    Geometry.TableOffset += Active * Geometry.TableSize;
    Geometry.TableCopies = 1;
  }
  return Boot.Version == 0 && Boot.RootEntries == 0 && Geometry.Holds(Boot.RootCluster);
}

}  // namespace

std::optional<GEOMETRY> GeometryOf(const BOOT_SECTOR& Boot, UINT64 MediumSize) {
  if (!IsPlausible(Boot)) {
    return std::nullopt;
  }
  const bool IsFat32 = Boot.ShortTableSectors == 0;
  const UINT64 SectorSize = Boot.SectorSize;
  const UINT64 VolumeSize = SectorSize * (Boot.ShortSectorCount != 0 ? Boot.ShortSectorCount : Boot.SectorCount);

  GEOMETRY Geometry{};
  Geometry.SectorSize = SectorSize;
  Geometry.ClusterSize = SectorSize * Boot.SectorsPerCluster;
  Geometry.TableOffset = SectorSize * Boot.ReservedSectors;
  Geometry.TableSize = SectorSize * (IsFat32 ? Boot.TableSectors : Boot.ShortTableSectors);
  Geometry.TableCopies = Boot.TableCount;
  Geometry.RootOffset = Geometry.TableOffset + Boot.TableCount * Geometry.TableSize;
  Geometry.RootSize = Boot.RootEntries * SLOT_SIZE;
  Geometry.DataOffset = Geometry.RootOffset + AlignUp(Geometry.RootSize, SectorSize);
  if (VolumeSize > MediumSize || Geometry.DataOffset >= VolumeSize) {
    return std::nullopt;
  }

  Geometry.ClusterCount = (VolumeSize - Geometry.DataOffset) / Geometry.ClusterSize;
  Geometry.EntryBits = IsFat32 ? 32 : (Geometry.ClusterCount > MAX_FAT12_CLUSTERS ? 16 : 12);
  if (Geometry.ClusterCount > (IsFat32 ? MAX_FAT32_CLUSTERS : MAX_FAT16_CLUSTERS) ||
      UINT64{Geometry.EndCluster()} * Geometry.EntryBits > Geometry.TableSize * 8) {
    return std::nullopt;
  }
  const bool HasRoot = IsFat32 ? AddFat32Fields(Boot, Geometry) : Boot.RootEntries != 0;
  return HasRoot ? std::optional{Geometry} : std::nullopt;
}

}  // namespace Fat
