// What the loader's files share: the three header forms brought into one, and bounded addresses in a loaded image.
#pragma once

#include <Library/PeCoffLib.h>

#include <optional>

namespace PeCoff {

union HEADER_UNION {
  IMAGE_NT_HEADERS64 Pe32Plus;
  IMAGE_NT_HEADERS32 Pe32;
  EFI_TE_IMAGE_HEADER Te;

  bool IsTe() const { return Te.Signature == EFI_TE_IMAGE_SIGNATURE; }
  bool IsPe() const { return Pe32.Signature == IMAGE_NT_SIGNATURE; }
};

// Offsets count from the PE or TE signature. A directory that the image lacks is all zero.
struct IMAGE_HEADERS {
  UINT64 LinkAddress;
  UINT64 SizeOfHeaders;
  UINT32 SizeOfImage;
  UINT32 SectionAlignment;
  UINT32 EntryRva;
  UINT32 DirectoryCount;
  IMAGE_DATA_DIRECTORY Security;
  IMAGE_DATA_DIRECTORY Relocations;
  IMAGE_DATA_DIRECTORY Debug;
  UINT32 SectionTableOffset;
  UINT16 DirectoryOffset;
  UINT16 ImageBaseOffset;
  UINT16 ImageBaseSize;
  UINT16 SectionCount;
  UINT16 TeShift;
  UINT16 Machine;
  UINT16 Subsystem;
  bool NoRelocations;
  bool IsTe;
};

// Where the signature lies in an image that begins with these bytes.
inline UINT32 SignatureOffset(const IMAGE_DOS_HEADER& Start) {
  return Start.Signature == IMAGE_DOS_SIGNATURE ? Start.PeHeaderOffset : 0;
}

// The header at Offset, with zeros for whatever lies outside Image.
HEADER_UNION HeaderCopy(Bytes Image, UINTN Offset);

UINT16 PeOptionalMagic(const HEADER_UNION& Header);

// Magic chooses between the two PE forms. Nothing when the header is of no known form.
std::optional<IMAGE_HEADERS> HeadersParse(const HEADER_UNION& Header, UINT16 Magic);

// The address of Length bytes at a relative virtual address, or null when they are not all inside the loaded image.
UINT8* PeCoffImageOffsetToAddress(const PE_IMAGE_CONTEXT& Context, UINT64 Offset, UINT64 Length = 1);

}  // namespace PeCoff
