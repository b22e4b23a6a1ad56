/*
 * Builds the bytes of a firmware volume from the inside out: sections are joined into a file's
 * data, and VolumeBuilder adds files behind room kept for the volume header. Each file starts
 * aligned, with its own header made by FileHeader. Finish works on a copy and fills in the volume
 * header last, because that depends on the final length.
 */
#include "Flash/VolumeBuilder.h"

#include <Library/MathLib.h>
#include <Pi/Depex.h>

namespace Flash {
namespace {

// The block map ends with an entry of zeros.
constexpr UINTN VOLUME_HEADER_SIZE = sizeof(EFI_FIRMWARE_VOLUME_HEADER) + sizeof(EFI_FV_BLOCK_MAP_ENTRY);
constexpr UINTN ERASED_TAIL_SIZE = AlignUp(sizeof(EFI_FFS_FILE_HEADER2), FFS_FILE_ALIGNMENT);

// Gives the value that brings the sum of the 16-bit words to 0: words 1 and 2 give 0xFFFD. Data
// must have an even size.
UINT16 CheckSum16(Bytes Data) {
  UINT16 Sum = 0;
  for (UINTN Offset = 0; Offset < Data.size(); Offset += sizeof(Sum)) {
    Sum += UnalignedRead16(&Data[Offset]);
  }
  return static_cast<UINT16>(-Sum);
}

Blob FileHeader(const File& NewFile, UINT8 ErasedByte) {
  EFI_FFS_FILE_HEADER2 Header{{.Name = NewFile.Name, .Type = NewFile.Type, .Attributes = NewFile.Attributes}};
  UINTN HeaderSize = sizeof(EFI_FFS_FILE_HEADER);
  if (HeaderSize + NewFile.Data.size() > Size24::MAX) {
    HeaderSize = sizeof(EFI_FFS_FILE_HEADER2);
    Header.Attributes |= FFS_ATTRIB_LARGE_FILE;
    Header.ExtendedSize = HeaderSize + NewFile.Data.size();
  } else {
    Header.Size = HeaderSize + NewFile.Data.size();
  }

  // The header's sum leaves out the two fields that change after it is written.
  Header.HeaderChecksum = CheckSum8(&Header, HeaderSize);
  // State bits count as set when they differ from the erased state. With an erased byte of 0xFF,
  // the state 0x07 is stored as 0xF8.
  Header.State = NewFile.State ^ ErasedByte;
  const bool DataIsSummed = (NewFile.Attributes & FFS_ATTRIB_CHECKSUM) != 0;
  Header.FileChecksum = DataIsSummed ? CheckSum8(NewFile.Data.data(), NewFile.Data.size()) : FFS_FIXED_CHECKSUM;

  Blob Result;
  Append(Result, BytesAt(&Header, HeaderSize));
  return Result;
}

}  // namespace

Blob Section(EFI_SECTION_TYPE Type, Bytes Data) {
  Blob Result;
  // The largest 24-bit size marks the longer header, so a section of exactly that size needs the
  // longer one too.
  if (const UINTN Size = sizeof(EFI_COMMON_SECTION_HEADER) + Data.size(); Size < Size24::MAX) {
    Append(Result, BytesOf(EFI_COMMON_SECTION_HEADER{static_cast<UINT32>(Size), Type}));
  } else {
    const auto ExtendedSize = static_cast<UINT32>(sizeof(EFI_COMMON_SECTION_HEADER2) + Data.size());
    Append(Result, BytesOf(EFI_COMMON_SECTION_HEADER2{{Size24::MAX, Type}, ExtendedSize}));
  }
  Append(Result, Data);
  return Result;
}

Blob Sections(const std::vector<Blob>& List) {
  Blob Result;
  for (const Blob& Next : List) {
    // Pads before a section rather than behind it, so the last one adds no padding to the total.
    Result.resize(AlignUp(Result.size(), FFS_SECTION_ALIGNMENT));
    Append(Result, Next);
  }
  return Result;
}

Blob WaitForAll(std::span<const EFI_GUID> Ppis) {
  // Starting from TRUE lets each PPI add the same PUSH and AND, and makes an empty list wait for
  // nothing.
  Blob Expression{EFI_DEP_TRUE};
  for (const EFI_GUID& Ppi : Ppis) {
    Expression.push_back(EFI_DEP_PUSH);
    Append(Expression, BytesOf(Ppi));
    Expression.push_back(EFI_DEP_AND);
  }
  Expression.push_back(EFI_DEP_END);
  return Expression;
}

VolumeBuilder::VolumeBuilder(const VolumeOptions& Options) : Options{Options}, Volume(VOLUME_HEADER_SIZE) {
  if (Options.Name) {
    Append(Volume, BytesOf(EFI_FIRMWARE_VOLUME_EXT_HEADER{*Options.Name, sizeof(EFI_FIRMWARE_VOLUME_EXT_HEADER)}));
    Volume.resize(AlignUp(Volume.size(), FFS_FILE_ALIGNMENT), ErasedByte());
  }
}

UINTN VolumeBuilder::Add(const File& NewFile) {
  const UINTN Offset = Volume.size();
  Append(Volume, FileHeader(NewFile, ErasedByte()));
  Append(Volume, NewFile.Data);
  Volume.resize(AlignUp(Volume.size(), FFS_FILE_ALIGNMENT), ErasedByte());
  return Offset;
}

std::vector<Blob> VolumeBuilder::PaddingFor(UINTN Alignment) const {
  // This is where the data of a first section would start, behind short headers. With 72 bytes
  // used and an alignment of 32 it is 100, so a raw section of 28 bytes, header included, moves
  // the data to 128. No other file may be added in between.
  const UINTN Unpadded = Volume.size() + sizeof(EFI_FFS_FILE_HEADER) + sizeof(EFI_COMMON_SECTION_HEADER);
  const UINTN Gap = AlignUp(Unpadded, Alignment) - Unpadded;
  if (Gap == 0) {
    return {};
  }
  return {Section(EFI_SECTION_RAW, Blob(Gap - sizeof(EFI_COMMON_SECTION_HEADER)))};
}

Blob VolumeBuilder::Finish(UINT64 Length) const {
  Blob Result = Volume;
  Result.resize(Result.size() + ERASED_TAIL_SIZE, ErasedByte());
  Length = Length != 0 ? Length : Result.size();

  auto& Header = *reinterpret_cast<EFI_FIRMWARE_VOLUME_HEADER*>(Result.data());
  // Fields not named here become 0, among them the checksum, which has to be 0 while the sum is
  // taken.
  Header = {
      .FileSystemGuid = Options.FileSystem,
      .FvLength = Length,
      .Signature = EFI_FVH_SIGNATURE,
      .Attributes = EFI_FVB2_MEMORY_MAPPED | (Options.ErasePolarity ? EFI_FVB2_ERASE_POLARITY : 0) |
                    static_cast<UINT32>(LowestSetBit32(Options.Alignment)) << EFI_FVB2_ALIGNMENT_SHIFT,
      .HeaderLength = VOLUME_HEADER_SIZE,
      .ExtHeaderOffset = static_cast<UINT16>(Options.Name ? VOLUME_HEADER_SIZE : 0),
      .Revision = EFI_FVH_REVISION,
      .BlockMap = {{1, static_cast<UINT32>(Length)}},
  };
  Header.Checksum = CheckSum16(BytesAt(&Header, VOLUME_HEADER_SIZE));
  return Result;
}

}  // namespace Flash
