// Boot and driver options in memory, and the lists that they are kept on.
#pragma once

#include <Library/GenericBdsLib/LoadOption.h>
#include <Library/ListLib.h>

struct BDS_OPTION_RECORD {
  static constexpr UINTN SIGNATURE = Signature32("BdCO");

  UINTN Signature = SIGNATURE;
  LIST_NODE ListLinks{};
  DevicePathPtr DevicePath{};
  UINT16 LoadOptionNumber = 0;
  UINT32 OptionAttributes = 0;
  PoolString Description{};
  PoolPtr<UINT8> LoadOptions{};  // The started image is handed this very block.
  UINT32 LoadOptionsSize = 0;
  PoolString StatusText{};  // Set after a boot attempt, for the platform's report of it.

  [[nodiscard]] bool IsActive() const { return (OptionAttributes & LOAD_OPTION_ACTIVE) != 0; }
};

// `for (BDS_OPTION_RECORD& Option : OptionsOf(BootOptions))`
using OptionsOf = RecordsOf<BDS_OPTION_RECORD, &BDS_OPTION_RECORD::ListLinks>;

// A record that is on no list; null when the variable is absent or malformed. Only a Boot#### name gives its number.
PoolPtr<BDS_OPTION_RECORD> ReadOptionRecord(const CHAR16* VariableName);

// The same, but the record goes to the end of the list, which then owns it.
BDS_OPTION_RECORD* BdsLibLoadOptionToRecord(LIST_NODE& List, const CHAR16* VariableName);

// Appends a record for each well-formed option of "BootOrder" or "DriverOrder". Out-of-resources without that order.
EFI_STATUS BdsLibLoadOptionsFromOrder(LIST_NODE& List, const CHAR16* OrderName);

// Frees every record and leaves the list empty.
void FreeOptionRecords(LIST_NODE& List);
