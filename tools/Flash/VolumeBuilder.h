// Puts sections, files and firmware volumes together. The flash builder and the host tests both use it.
#pragma once

#include <Pi/FirmwareVolume.h>

#include <optional>
#include <vector>

namespace Flash {

using Blob = std::vector<UINT8>;

inline void Append(Blob& Target, Bytes Data) {
  Target.insert(Target.end(), Data.begin(), Data.end());
}

// A section gets the longer header when it needs it.
Blob Section(EFI_SECTION_TYPE Type, Bytes Data);

// Sections one behind the other, as a file or an encapsulation section holds them.
Blob Sections(const std::vector<Blob>& List);

// The dependency expression that waits for all of these PPIs.
Blob WaitForAll(std::span<const EFI_GUID> Ppis);

struct File {
  EFI_GUID Name;
  EFI_FV_FILETYPE Type;
  Blob Data;
  // FFS_ATTRIB_LARGE_FILE is added when the file needs it.
  UINT8 Attributes = 0;
  UINT8 State = EFI_FILE_HEADER_CONSTRUCTION | EFI_FILE_HEADER_VALID | EFI_FILE_DATA_VALID;
};

struct VolumeOptions {
  EFI_GUID FileSystem = EFI_FIRMWARE_FILE_SYSTEM2_GUID;
  bool ErasePolarity = true;
  UINT32 Alignment = FFS_FILE_ALIGNMENT;
  // Gives the volume an extended header.
  std::optional<EFI_GUID> Name;
};

class VolumeBuilder {
 public:
  explicit VolumeBuilder(const VolumeOptions& Options = {});

  // Returns the offset of the file's header.
  UINTN Add(const File& NewFile);

  // The sections, if any, to put first in the next file, so that the data of the section behind them is aligned.
  std::vector<Blob> PaddingFor(UINTN Alignment) const;

  // The used part of the volume, ending in enough erased bytes to stop a search. The header claims Length, or just
  // that part for 0.
  Blob Finish(UINT64 Length = 0) const;

 private:
  UINT8 ErasedByte() const { return Options.ErasePolarity ? 0xFF : 0x00; }

  VolumeOptions Options;
  Blob Volume;
};

}  // namespace Flash
