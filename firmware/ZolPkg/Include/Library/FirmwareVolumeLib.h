// Finding files and sections in a firmware volume, in place. A size is checked against its container before it is used.
#pragma once

#include <Pi/FirmwareVolume.h>

#include <optional>

// Null when the volume has none, or when it does not lie inside the volume.
const EFI_FIRMWARE_VOLUME_EXT_HEADER* VolumeExtHeader(const EFI_FIRMWARE_VOLUME_HEADER& Volume);

// Files

// The state bit that counts, or zero in erased space.
UINT8 FfsFileStateGet(bool ErasePolarity, const EFI_FFS_FILE_HEADER& File);

// Zero for an intact header.
UINT8 FfsHeaderSum(const EFI_FFS_FILE_HEADER& File);

// Finds the file of that name or, without a name, the next file of that type behind File (the first, when File is
// null). A damaged file ends the search like the end of the volume: EFI_NOT_FOUND, with File null.
EFI_STATUS FfsFileSearch(const EFI_FIRMWARE_VOLUME_HEADER& Volume, const EFI_GUID* FileName, EFI_FV_FILETYPE SearchType,
                         const EFI_FFS_FILE_HEADER*& File);

// A file is no smaller than its header, and a large one is too large for the short header.
bool FfsFileSizeIsPossible(const EFI_FFS_FILE_HEADER& File);

// Whether File, which need not come from a search, lies wholly in the volume and has a possible size.
bool FfsFileFits(const EFI_FIRMWARE_VOLUME_HEADER& Volume, const EFI_FFS_FILE_HEADER& File);

// Whether File fits and is in a state in which its data may be read.
bool FfsFileIsValid(const EFI_FIRMWARE_VOLUME_HEADER& Volume, const EFI_FFS_FILE_HEADER& File);

inline bool FfsFileIsLarge(const EFI_FFS_FILE_HEADER& File) {
  return (File.Attributes & FFS_ATTRIB_LARGE_FILE) != 0;
}

// Says on the debug port that a large file has turned up outside an FFS3 volume.
void LargeFileComplain(const EFI_FFS_FILE_HEADER& File);

// What follows the header of a file that fits.
Bytes FfsFileData(const EFI_FFS_FILE_HEADER& File);

// The alignment exponent and the fixed bit, in the form that the services report.
EFI_FV_FILE_ATTRIBUTES FileAttributesFromFfs(UINT8 FfsAttributes);

// The files of one type: `for (const EFI_FFS_FILE_HEADER& File : FilesOf(Volume, EFI_FV_FILETYPE_DRIVER))`.
class FilesOf {
 public:
  explicit FilesOf(const EFI_FIRMWARE_VOLUME_HEADER& Volume, EFI_FV_FILETYPE Type = EFI_FV_FILETYPE_ALL)
      : Volume{&Volume}, Type{Type} {
    ++*this;
  }

  FilesOf begin() const { return *this; }
  std::nullptr_t end() const { return nullptr; }
  bool operator==(std::nullptr_t) const { return Current == nullptr; }
  const EFI_FFS_FILE_HEADER& operator*() const { return *Current; }
  void operator++() { FfsFileSearch(*Volume, nullptr, Type, Current); }

 private:
  const EFI_FIRMWARE_VOLUME_HEADER* Volume;
  EFI_FV_FILETYPE Type;
  const EFI_FFS_FILE_HEADER* Current = nullptr;
};

// Sections

struct FFS_SECTION {
  const EFI_COMMON_SECTION_HEADER* Header;
  Bytes Data;

  bool IsLarge() const { return Header->Size == Size24::MAX; }
};

// The sections in a file's data or in a decoded buffer, up to the first one that does not fit. Nothing is decoded.
class SectionsOf {
 public:
  explicit SectionsOf(Bytes Sections) : Rest{Sections} { ++*this; }

  SectionsOf begin() const { return *this; }
  std::nullptr_t end() const { return nullptr; }
  bool operator==(std::nullptr_t) const { return Current.Header == nullptr; }
  const FFS_SECTION& operator*() const { return Current; }
  void operator++();

 private:
  Bytes Rest;
  FFS_SECTION Current{};
};

// The data of the file's Instance-th section of that type, not looking into encapsulation sections.
std::optional<Bytes> FfsSectionFind(const EFI_FFS_FILE_HEADER& File, EFI_SECTION_TYPE Type, UINTN Instance = 0);

// The PEI services give only the address of a section's data. This takes its size from the header in front of it.
Bytes FfsSectionDataAt(const void* Data, EFI_SECTION_TYPE Type);
