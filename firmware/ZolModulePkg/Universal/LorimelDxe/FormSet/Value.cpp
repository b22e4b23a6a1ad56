// Making, owning and ordering values.
#include "LorimelDxe/FormSet/Value.h"

#include "LorimelDxe/FormSet/Strings.h"

namespace Lorimel {
namespace {

EFI_STATUS CompareStrings(EFI_STRING_ID Id1, EFI_STRING_ID Id2, INTN& Result, EFI_HII_HANDLE HiiHandle) {
  if (Id1 == 0 || Id2 == 0) {
    return EFI_INVALID_PARAMETER;
  }
  if (Id1 == Id2) {
    Result = 0;
    return EFI_SUCCESS;
  }
  if (HiiHandle == nullptr) {
    return EFI_NOT_FOUND;
  }
  const PoolString Text1 = BrowserStringGetOrNull(Id1, HiiHandle);
  const PoolString Text2 = BrowserStringGetOrNull(Id2, HiiHandle);
  if (!Text1 || !Text2) {
    return EFI_OUT_OF_RESOURCES;
  }
  Result = StrCompare(Text1.get(), Text2.get());
  return EFI_SUCCESS;
}

INTN SignOf(INT64 Difference) {
  return std::clamp<INT64>(Difference, -1, 1);
}

INTN CompareBuffers(const BROWSER_VALUE& Value1, const BROWSER_VALUE& Value2) {
  const INTN Difference = DiffMem(Value1.Buffer, Value2.Buffer, std::min(Value1.BufferLength, Value2.BufferLength));
  return Difference != 0 ? Difference : SignOf(Value1.BufferLength - Value2.BufferLength);
}

}  // namespace

BROWSER_VALUE TypedValue(UINT8 Type, UINT64 Number) {
  BROWSER_VALUE Made{.Type = Type};
  Made.Value.u64 = Number;
  return Made;
}

BROWSER_VALUE BytesValue(MutableBytes Data) {
  return {.Type = EFI_IFR_TYPE_BUFFER, .Buffer = Data.data(), .BufferLength = static_cast<UINT16>(Data.size())};
}

EFI_STATUS OwnedValue::Assign(const BROWSER_VALUE& Other) {
  BROWSER_VALUE Copy{.Type = Other.Type, .Value = Other.Value};
  if (Other.IsBuffer() && Other.BufferLength != 0) {
    Copy.Buffer = static_cast<UINT8*>(PoolAllocateCopy(Other.BufferLength, Other.Buffer));
    if (Copy.Buffer == nullptr) {
      Adopt({.Type = EFI_IFR_TYPE_UNDEFINED});
      return EFI_OUT_OF_RESOURCES;
    }
    Copy.BufferLength = Other.BufferLength;
  }
  Adopt(Copy);
  return EFI_SUCCESS;
}

void OwnedValue::Adopt(const BROWSER_VALUE& Other) {
  const PoolPtr<UINT8> Former{Buffer};
  BROWSER_VALUE::operator=(Other);
}

BROWSER_VALUE OwnedValue::Release() {
  return std::exchange<BROWSER_VALUE>(*this, TypedValue(EFI_IFR_TYPE_UNDEFINED));
}

void WidenValueTo64(BROWSER_VALUE& Value) {
  if (Value.IsScalar()) {
    const UINTN Width = IfrValueWidth(Value.Type);
    ClearMem(MutableBytesOf(Value.Value).data() + Width, sizeof(UINT64) - Width);
  }
}

EFI_STATUS CompareValues(const BROWSER_VALUE& Value1, const BROWSER_VALUE& Value2, INTN& Result,
                         EFI_HII_HANDLE HiiHandle) {
  if (Value1.IsString() && Value2.IsString()) {
    return CompareStrings(Value1.Value.string, Value2.Value.string, Result, HiiHandle);
  }
  if (Value1.IsBuffer() && Value2.IsBuffer()) {
    Result = CompareBuffers(Value1, Value2);
    return EFI_SUCCESS;
  }
  if (Value1.IsScalar() && Value2.IsScalar()) {
    Result = SignOf(static_cast<INT64>(Value1.Number() - Value2.Number()));
    return EFI_SUCCESS;
  }
  return EFI_UNSUPPORTED;
}

bool ValuesEqual(const BROWSER_VALUE& Value1, const BROWSER_VALUE& Value2, EFI_HII_HANDLE HiiHandle) {
  INTN Order = 0;
  return !EFI_ERROR(CompareValues(Value1, Value2, Order, HiiHandle)) && Order == 0;
}

}  // namespace Lorimel
