// The driver's own package list of strings.

#include "Halvane/String.h"

#include <Library/DebugLib.h>
#include <Library/HiiLib.h>
#include <Library/ServiceTables.h>

namespace Halvane {
namespace {

constexpr EFI_GUID BDS_STRING_PACKAGE_GUID = "7BAC95D3-0DDF-42F3-9E24-7C644940379A"_guid;

EFI_HII_HANDLE gStringPackHandle = nullptr;

}  // namespace

void RegisterBdsStrings() {
  gStringPackHandle = HiiPackagesAdd(&BDS_STRING_PACKAGE_GUID, gImageHandle, {gBdsStrings});
  ASSERT(gStringPackHandle != nullptr);
}

PoolString LookupBdsString(EFI_STRING_ID Id) {
  return HiiStringGet(gStringPackHandle, Id);
}

}  // namespace Halvane
