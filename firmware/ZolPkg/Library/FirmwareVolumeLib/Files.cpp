// The walk over the files of a firmware volume.
#include <Library/ByteReader.h>
#include <Library/DebugLib.h>
#include <Library/FirmwareVolumeLib.h>
#include <Library/MathLib.h>

namespace {

UINTN HeaderSize(const EFI_FFS_FILE_HEADER& File) {
  return FfsFileIsLarge(File) ? sizeof(EFI_FFS_FILE_HEADER2) : sizeof(EFI_FFS_FILE_HEADER);
}

UINTN FileSize(const EFI_FFS_FILE_HEADER& File) {
  return FfsFileIsLarge(File) ? static_cast<const EFI_FFS_FILE_HEADER2&>(File).ExtendedSize : UINT32{File.Size};
}

UINTN OccupiedSize(const EFI_FFS_FILE_HEADER& File) {
  return AlignUp(FileSize(File), FFS_FILE_ALIGNMENT);
}

UINTN OffsetIn(const EFI_FIRMWARE_VOLUME_HEADER& Volume, const EFI_FFS_FILE_HEADER& File) {
  return AddressOf(&File) - AddressOf(&Volume);
}

// Null unless a whole header, in its short or long form, lies there.
const EFI_FFS_FILE_HEADER* FileHeaderAt(const EFI_FIRMWARE_VOLUME_HEADER& Volume, UINTN Offset) {
  if (!RangeFits(Offset, sizeof(EFI_FFS_FILE_HEADER), Volume.FvLength)) {
    return nullptr;
  }
  const auto* File = PointerTo<const EFI_FFS_FILE_HEADER>(AddressOf(&Volume) + Offset);
  return RangeFits(Offset, HeaderSize(*File), Volume.FvLength) ? File : nullptr;
}

// Behind an extension header it is the file's address that is aligned, not its offset.
UINTN FirstFileOffset(const EFI_FIRMWARE_VOLUME_HEADER& Volume) {
  if (Volume.ExtHeaderOffset == 0) {
    return Volume.HeaderLength;
  }
  const EFI_FIRMWARE_VOLUME_EXT_HEADER* Extension = VolumeExtHeader(Volume);
  if (Extension == nullptr) {
    return Volume.FvLength;
  }
  return AlignUp(AddressOf(Extension) + Extension->ExtHeaderSize, FFS_FILE_ALIGNMENT) - AddressOf(&Volume);
}

UINT8 StateIn(const EFI_FIRMWARE_VOLUME_HEADER& Volume, const EFI_FFS_FILE_HEADER& File) {
  return FfsFileStateGet((Volume.Attributes & EFI_FVB2_ERASE_POLARITY) != 0, File);
}

bool IsValidState(UINT8 State) {
  return State == EFI_FILE_DATA_VALID || State == EFI_FILE_MARKED_FOR_UPDATE;
}

bool IsTooLargeFor(const EFI_FIRMWARE_VOLUME_HEADER& Volume, const EFI_FFS_FILE_HEADER& File) {
  return FfsFileIsLarge(File) && Volume.FileSystemGuid != EFI_FIRMWARE_FILE_SYSTEM3_GUID;
}

bool DataIsIntact(const EFI_FFS_FILE_HEADER& File) {
  if ((File.Attributes & FFS_ATTRIB_CHECKSUM) == 0) {
    return File.FileChecksum == FFS_FIXED_CHECKSUM;
  }
  const Bytes Data = FfsFileData(File);
  return File.FileChecksum == CheckSum8(Data.data(), Data.size());
}

bool Matches(const EFI_FFS_FILE_HEADER& File, const EFI_GUID* FileName, EFI_FV_FILETYPE SearchType) {
  if (FileName != nullptr) {
    return File.Name == *FileName;
  }
  if (SearchType == FFS_SEARCH_DISPATCH) {
    return File.Type == EFI_FV_FILETYPE_PEIM || File.Type == EFI_FV_FILETYPE_COMBINED_PEIM_DRIVER ||
           File.Type == EFI_FV_FILETYPE_FIRMWARE_VOLUME_IMAGE;
  }
  return File.Type != EFI_FV_FILETYPE_FFS_PAD && (SearchType == File.Type || SearchType == EFI_FV_FILETYPE_ALL);
}

enum class Verdict { Usable, SkipHeader, SkipFile, EndOfFiles };

Verdict FileExamine(const EFI_FIRMWARE_VOLUME_HEADER& Volume, const EFI_FFS_FILE_HEADER& File) {
  const UINT8 State = StateIn(Volume, File);
  const bool SizeIsUnknown = State == EFI_FILE_HEADER_CONSTRUCTION || State == EFI_FILE_HEADER_INVALID;
  const bool SizeIsKnown = State == EFI_FILE_DELETED || (IsValidState(State) && FfsHeaderSum(File) == 0);
  if (!SizeIsUnknown && !(SizeIsKnown && FfsFileFits(Volume, File))) {
    return Verdict::EndOfFiles;
  }

  const bool TooLarge = IsTooLargeFor(Volume, File);
  if (TooLarge) {
    DEBUG(ERRLVL_ERROR, "Found a FFS3 formatted file: %g in a non-FFS3 formatted FV.\n", &File.Name);
  }
  if (SizeIsUnknown) {
    return Verdict::SkipHeader;
  }
  if (TooLarge || State == EFI_FILE_DELETED) {
    return Verdict::SkipFile;
  }
  return DataIsIntact(File) ? Verdict::Usable : Verdict::EndOfFiles;
}

const EFI_FFS_FILE_HEADER* FirstMatchFrom(const EFI_FIRMWARE_VOLUME_HEADER& Volume, UINTN Offset,
                                          const EFI_GUID* FileName, EFI_FV_FILETYPE SearchType) {
  // A bare header that ends with the volume does not count as a file.
  while (RangeFits(Offset, sizeof(EFI_FFS_FILE_HEADER) + 1, Volume.FvLength)) {
    const EFI_FFS_FILE_HEADER* File = FileHeaderAt(Volume, Offset);
    const Verdict Found = File == nullptr ? Verdict::EndOfFiles : FileExamine(Volume, *File);
    if (Found == Verdict::EndOfFiles) {
      break;
    }
    if (Found == Verdict::Usable && Matches(*File, FileName, SearchType)) {
      return File;
    }
    Offset += Found == Verdict::SkipHeader ? HeaderSize(*File) : OccupiedSize(*File);
  }
  return nullptr;
}

UINTN OffsetBehind(const EFI_FIRMWARE_VOLUME_HEADER& Volume, const EFI_FFS_FILE_HEADER& File) {
  if (!FfsFileFits(Volume, File)) {
    return Volume.FvLength;
  }
  if (IsTooLargeFor(Volume, File)) {
    LargeFileComplain(File);
  }
  return OffsetIn(Volume, File) + OccupiedSize(File);
}

}  // namespace

const EFI_FIRMWARE_VOLUME_EXT_HEADER* VolumeExtHeader(const EFI_FIRMWARE_VOLUME_HEADER& Volume) {
  ByteReader Reader{BytesAt(&Volume, Volume.FvLength)};
  Reader.Skip(Volume.ExtHeaderOffset);
  return Volume.ExtHeaderOffset == 0 ? nullptr : Reader.View<EFI_FIRMWARE_VOLUME_EXT_HEADER>();
}

UINT8 FfsFileStateGet(bool ErasePolarity, const EFI_FFS_FILE_HEADER& File) {
  return std::bit_floor(static_cast<UINT8>(ErasePolarity ? ~File.State : File.State));
}

// The state and the data checksum are written after the header's sum is fixed, so they are no part of it.
UINT8 FfsHeaderSum(const EFI_FFS_FILE_HEADER& File) {
  return static_cast<UINT8>(Sum8(&File, HeaderSize(File)) - File.State - File.FileChecksum);
}

EFI_STATUS FfsFileSearch(const EFI_FIRMWARE_VOLUME_HEADER& Volume, const EFI_GUID* FileName, EFI_FV_FILETYPE SearchType,
                         const EFI_FFS_FILE_HEADER*& File) {
  const UINTN Start = FileName != nullptr || File == nullptr ? FirstFileOffset(Volume) : OffsetBehind(Volume, *File);
  File = FirstMatchFrom(Volume, Start, FileName, SearchType);
  return File != nullptr ? EFI_SUCCESS : EFI_NOT_FOUND;
}

bool FfsFileSizeIsPossible(const EFI_FFS_FILE_HEADER& File) {
  return FileSize(File) >= (FfsFileIsLarge(File) ? Size24::MAX + 1 : sizeof(EFI_FFS_FILE_HEADER));
}

bool FfsFileFits(const EFI_FIRMWARE_VOLUME_HEADER& Volume, const EFI_FFS_FILE_HEADER& File) {
  const UINTN Offset = OffsetIn(Volume, File);
  return FileHeaderAt(Volume, Offset) != nullptr && FfsFileSizeIsPossible(File) &&
         RangeFits(Offset, FileSize(File), Volume.FvLength);
}

bool FfsFileIsValid(const EFI_FIRMWARE_VOLUME_HEADER& Volume, const EFI_FFS_FILE_HEADER& File) {
  return FfsFileFits(Volume, File) && IsValidState(StateIn(Volume, File));
}

void LargeFileComplain(const EFI_FFS_FILE_HEADER& File) {
  DEBUG(ERRLVL_ERROR, "It is a FFS3 formatted file: %g in a non-FFS3 formatted FV.\n", &File.Name);
}

Bytes FfsFileData(const EFI_FFS_FILE_HEADER& File) {
  return BytesAt(&File, FileSize(File)).subspan(HeaderSize(File));
}

EFI_FV_FILE_ATTRIBUTES FileAttributesFromFfs(UINT8 FfsAttributes) {
  static constexpr UINT8 ALIGNMENT_EXPONENTS[] = {0, 4, 7, 9, 10, 12, 15, 16};
  const UINTN DataAlignment = (FfsAttributes & FFS_ATTRIB_DATA_ALIGNMENT) >> FFS_ATTRIB_DATA_ALIGNMENT_SHIFT;
  ASSERT(DataAlignment < 8);
  return ALIGNMENT_EXPONENTS[DataAlignment] | ((FfsAttributes & FFS_ATTRIB_FIXED) != 0 ? EFI_FV_FILE_ATTRIB_FIXED : 0);
}
