// A small PE image as a record, so that a test can change any field of it, and can give it code of its own.
#pragma once

#include <IndustryStandard/PeImage.h>

#include <functional>
#include <vector>

// Gets the two arguments of the image's entry point.
using TestImageCode = std::function<EFI_STATUS(void* First, void* Second)>;

// File offsets equal addresses and the alignment is that of a section in a volume, so the image can run in place.
template <typename Address>
struct [[gnu::packed]] TEST_IMAGE {
  static constexpr UINT32 LINK_ADDRESS = 0x1000'0000;

  IMAGE_DOS_HEADER Dos;
  IMAGE_NT_HEADERS<Address> Nt;
  IMAGE_SECTION_HEADER CodeSection;
  IMAGE_SECTION_HEADER DataSection;

  UINT8 Code[24];

  Address PointerToCode;
  IMAGE_BASE_RELOCATION RelocationBlock;
  UINT16 Fixups[2];  // That of PointerToCode, and a filler.
  IMAGE_DEBUG_DIRECTORY_ENTRY DebugEntry;
  CHAR8 CodeViewHead[24];
  CHAR8 DebugPath[32];

  explicit TEST_IMAGE(TestImageCode Entry = {});

  std::vector<UINT8> Pe() const;
  std::vector<UINT8> Te() const;
};

using TestImage = TEST_IMAGE<UINT64>;
using TestImage32 = TEST_IMAGE<UINT32>;
