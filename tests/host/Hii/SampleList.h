// The package list that the HII tests work on.
#pragma once

#include <Library/HiiLib.h>
#include <Library/HiiRanges.h>
#include <Library/HiiStringTable.h>
#include <Library/IfrForms.h>
#include <gmock/gmock.h>

#include <vector>

#include "Support/Assertions.h"
#include "Support/HostHii.h"

using ByteVector = std::vector<UINT8>;

// Gives the HII tests a fixed package list: AddForms registers forms together with TEST_STRINGS
// under LIST_GUID, and Export reads a list back by its handle.
inline constexpr EFI_GUID LIST_GUID = "8BE4DF61-93CA-11D2-AA0D-00E098032B8C"_guid;
inline constexpr EFI_GUID OTHER_GUID = "ABABABAB-ABAB-ABAB-ABAB-ABABABABABAB"_guid;

// STR_UNUSED is 4 and has no row in TEST_TEXTS, whereas STR_EMPTY has a row whose text is empty.
enum : EFI_STRING_ID { STR_BLANK = 2, STR_CONTINUE, STR_UNUSED, STR_EMPTY };

inline constexpr HII_STRING_ROW TEST_TEXTS[] = {
    {STR_BLANK, u" "},
    {STR_CONTINUE, u"Continue", u"Continuer"},
    {STR_EMPTY, u""},
};
inline constexpr HII_PACKAGE_BLOB TEST_STRINGS = StringPackagesOf<TEST_TEXTS>;

inline ByteVector VectorOf(Bytes Data) {
  return {Data.begin(), Data.end()};
}

inline EFI_HII_HANDLE AddForms(const Ifr::Code& FormSets) {
  return HiiPackagesAdd(&LIST_GUID, nullptr, {{Ifr::FormsBlob(FormSets).data()}, TEST_STRINGS});
}

// A failed export is recorded but does not end the test, as ASSERT cannot be used where a value is
// returned.
inline HiiPackageListPtr Export(EFI_HII_HANDLE Handle) {
  HiiPackageListPtr List;
  EXPECT_EQ(HiiPackageListExport(Handle, List), EFI_SUCCESS);
  return List;
}
