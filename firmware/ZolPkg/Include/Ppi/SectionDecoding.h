// The decoders of encapsulation sections. Each takes a whole section and gives a run of sections.
#pragma once

#include <Pi/PeiServices.h>

struct EFI_PEI_DECOMPRESS_PPI {
  static constexpr EFI_GUID Guid = "1A36E4E7-FAB6-476A-8E75-695A0576FDD7"_guid;

  EFI_STATUS (*Decompress)(const EFI_PEI_DECOMPRESS_PPI* This, const void* CompressionSection,
                           const void** OutputBuffer, UINTN* OutputSize);
};

// Installed under the GUID of the sections that it decodes.
struct EFI_PEI_GUIDED_SECTION_EXTRACTION_PPI {
  EFI_STATUS (*ExtractSection)(const EFI_PEI_GUIDED_SECTION_EXTRACTION_PPI* This, const void* InputSection,
                               const void** OutputBuffer, UINTN* OutputSize, UINT32* AuthenticationStatus);
};
