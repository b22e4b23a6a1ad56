// The package list that the HII tests work on.
#pragma once

#include <Library/HiiLib.h>
#include <Library/HiiRanges.h>
#include <Library/HiiStringTable.h>
#include <Library/IfrForms.h>
#include <gmock/gmock.h>

#include "Support/Assertions.h"
#include "Support/ByteVector.h"
#include "Support/HostHii.h"

inline constexpr EFI_GUID LIST_GUID = "8BE4DF61-93CA-11D2-AA0D-00E098032B8C"_guid;
inline constexpr EFI_GUID OTHER_GUID = "ABABABAB-ABAB-ABAB-ABAB-ABABABABABAB"_guid;

// Names the store "Bm" of LIST_GUID, on a driver whose path is empty.
inline const std::u16string LIST_HEADER = u"GUID=61dfe48bca93d211aa0d00e098032b8c&NAME=0042006d&PATH=7fff0400";

enum : EFI_STRING_ID { STR_BLANK = 2, STR_CONTINUE, STR_UNUSED, STR_EMPTY };

inline constexpr HII_STRING_ROW TEST_TEXTS[] = {
    {STR_BLANK, u" "},
    {STR_CONTINUE, u"Continue", u"Continuer"},
    {STR_EMPTY, u""},
};
inline constexpr HII_PACKAGE_BLOB TEST_STRINGS = StringPackagesOf<TEST_TEXTS>;

inline EFI_HII_HANDLE AddForms(const Ifr::Code& FormSets) {
  return HiiPackagesAdd(&LIST_GUID, nullptr, {{Ifr::FormsBlob(FormSets).data()}, TEST_STRINGS});
}

inline HiiPackageListPtr Export(EFI_HII_HANDLE Handle) {
  HiiPackageListPtr List;
  EXPECT_EQ(HiiPackageListExport(Handle, List), EFI_SUCCESS);
  return List;
}
