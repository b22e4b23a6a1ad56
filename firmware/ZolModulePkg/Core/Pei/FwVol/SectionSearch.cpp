// Other modules' PPIs do the decoding. Their output is never freed, so it is kept for the next search.
#include "Pei/FwVol/SectionSearch.h"

#include <Library/ByteReader.h>
#include <Library/DebugLib.h>
#include <Library/FirmwareVolumeLib.h>
#include <Library/PeiHobLib.h>
#include <Library/PeiServicesLib.h>
#include <Ppi/SectionDecoding.h>

namespace Ostrel {
namespace {

// The platform must also have allowed the encoding, with a GUID block that has that GUID as its name and as its data.
const EFI_PEI_GUIDED_SECTION_EXTRACTION_PPI* GuidedExtractionLocate(const EFI_GUID& DefinitionGuid) {
  EFI_HOB_GUID_TYPE* Permit = FirstGuidHob(DefinitionGuid);
  if (Permit == nullptr || ReadAt<EFI_GUID>(GuidHobData(*Permit)) != DefinitionGuid) {
    return nullptr;
  }
  return FindPpi<EFI_PEI_GUIDED_SECTION_EXTRACTION_PPI>(DefinitionGuid);
}

EFI_STATUS SectionDecode(const FFS_SECTION& Section, const void*& Output, UINTN& OutputSize) {
  if (Section.Header->Type == EFI_SECTION_COMPRESSION) {
    const auto* Ppi = FindPpi<EFI_PEI_DECOMPRESS_PPI>();
    return Ppi == nullptr ? EFI_NOT_FOUND : Ppi->Decompress(Ppi, Section.Header, &Output, &OutputSize);
  }
  const auto* DefinitionGuid = ByteReader{Section.Data}.View<EFI_GUID>();
  const auto* Ppi = DefinitionGuid == nullptr ? nullptr : GuidedExtractionLocate(*DefinitionGuid);
  UINT32 AuthenticationStatus = 0;
  return Ppi == nullptr ? EFI_NOT_FOUND
                        : Ppi->ExtractSection(Ppi, Section.Header, &Output, &OutputSize, &AuthenticationStatus);
}

// The sections inside this one: none for a leaf, or when the decoding fails.
Bytes InnerSections(DECODED_SECTION_CACHE& Cache, const FFS_SECTION& Section) {
  if (Section.Header->Type != EFI_SECTION_COMPRESSION && Section.Header->Type != EFI_SECTION_GUID_DEFINED) {
    return {};
  }
  for (const DECODED_SECTION_CACHE::ENTRY& Entry : Cache.Entries) {
    if (Entry.Source == Section.Header) {
      return Entry.Output;
    }
  }

  const void* Output = nullptr;
  UINTN OutputSize = 0;
  if (EFI_ERROR(SectionDecode(Section, Output, OutputSize))) {
    return {};
  }
  Cache.Entries[Cache.NextSlot] = {Section.Header, BytesAt(Output, OutputSize)};
  Cache.NextSlot = (Cache.NextSlot + 1) % DECODED_SECTION_CACHE_SIZE;
  return BytesAt(Output, OutputSize);
}

}  // namespace

EFI_STATUS SectionSearch(DECODED_SECTION_CACHE& Cache, EFI_SECTION_TYPE SectionType, Bytes Sections,
                         const void*& Output, bool IsFfs3) {
  Output = nullptr;
  for (const FFS_SECTION& Section : SectionsOf(Sections)) {
    if (Section.IsLarge() && !IsFfs3) {
      DEBUG(ERRLVL_ERROR, "Found a FFS3 formatted section in a non-FFS3 formatted FV.\n");
      continue;
    }
    if (Section.Header->Type == SectionType) {
      Output = Section.Data.data();
      return EFI_SUCCESS;
    }
    if (!EFI_ERROR(SectionSearch(Cache, SectionType, InnerSections(Cache, Section), Output, IsFfs3))) {
      return EFI_SUCCESS;
    }
  }
  return EFI_NOT_FOUND;
}

void ForgetTemporarySections(DECODED_SECTION_CACHE& Cache, const EFI_SEC_PEI_HAND_OFF& SecCoreData) {
  const auto IsTemporary = [&SecCoreData](const void* Pointer) {
    return LiesIn(Pointer, SecCoreData.TemporaryRamBase, SecCoreData.TemporaryRamSize);
  };
  for (DECODED_SECTION_CACHE::ENTRY& Entry : Cache.Entries) {
    if (IsTemporary(Entry.Source) || IsTemporary(Entry.Output.data())) {
      Entry = {};
    }
  }
}

}  // namespace Ostrel
