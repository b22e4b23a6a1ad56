// Making records of stored options.

#include <Library/GenericBdsLib/OptionRecord.h>

PoolPtr<BDS_OPTION_RECORD> ReadOptionRecord(const CHAR16* VariableName) {
  const StoredOption Stored{VariableName};
  PoolPtr<BDS_OPTION_RECORD> Option = Stored ? PoolNew<BDS_OPTION_RECORD>() : nullptr;
  if (!Option) {
    return nullptr;
  }
  Option->LoadOptionNumber = ParseBootOptionName(VariableName).value_or(0);
  Option->OptionAttributes = Stored->Attributes;
  Option->DevicePath = DevicePathDuplicate(Stored->DevicePath());
  ASSERT(Option->DevicePath != nullptr);
  Option->Description = StrDuplicate(Stored->Description);
  ASSERT(Option->Description != nullptr);
  const Bytes Data = Stored->OptionalData;
  Option->LoadOptionsSize = static_cast<UINT32>(Data.size());
  Option->LoadOptions.reset(static_cast<UINT8*>(PoolAllocateCopy(Data.size(), Data.data())));
  ASSERT(Option->LoadOptions != nullptr);
  return Option;
}

BDS_OPTION_RECORD* BdsLibLoadOptionToRecord(LIST_NODE& List, const CHAR16* VariableName) {
  BDS_OPTION_RECORD* Option = ReadOptionRecord(VariableName).release();
  if (Option != nullptr) {
    ListInsertTail(&List, &Option->ListLinks);
  }
  return Option;
}

EFI_STATUS BdsLibLoadOptionsFromOrder(LIST_NODE& List, const CHAR16* OrderName) {
  OptionNumbers Order;
  if (EFI_ERROR(ReadOptionOrder(OrderName, Order))) {
    return EFI_OUT_OF_RESOURCES;
  }
  for (const UINT16 Number : Order) {
    if (BDS_OPTION_RECORD* Option = BdsLibLoadOptionToRecord(List, OrderedOptionName(OrderName, Number))) {
      Option->LoadOptionNumber = Number;
    }
  }
  return EFI_SUCCESS;
}

void FreeOptionRecords(LIST_NODE& List) {
  for (BDS_OPTION_RECORD& Option : OptionsOf(List)) {
    PoolDeleter{}(&Option);
  }
  ListInit(&List);
}
