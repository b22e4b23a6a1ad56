// GET and SET, which reach a value in a storage, or a field of the clock, without going through a question.
#include "LorimelDxe/Expression/Evaluate.h"
#include "LorimelDxe/Expression/Operators.h"
#include "LorimelDxe/Values/Storage.h"
#include "LorimelDxe/Values/ValueText.h"

#include <Library/ServiceTables.h>

namespace Lorimel {
namespace {

// Reads the clock, and finds the field that lies at the opcode's offset in a date or time value.
EFI_STATUS FindClockField(const EXPRESSION_OP_RECORD& Op, EFI_TIME& Now, MutableBytes& Field) {
  if (Op.VarStoreType != EFI_IFR_TYPE_DATE && Op.VarStoreType != EFI_IFR_TYPE_TIME) {
    return EFI_UNSUPPORTED;
  }
  RETURN_IF_ERROR(gRT->GetTime(&Now, nullptr));
  const struct {
    UINT8 Type;
    UINTN Offset;
    MutableBytes Field;
  } Fields[] = {
      {EFI_IFR_TYPE_DATE, offsetof(EFI_HII_DATE, Year), MutableBytesOf(Now.Year)},
      {EFI_IFR_TYPE_DATE, offsetof(EFI_HII_DATE, Month), MutableBytesOf(Now.Month)},
      {EFI_IFR_TYPE_DATE, offsetof(EFI_HII_DATE, Day), MutableBytesOf(Now.Day)},
      {EFI_IFR_TYPE_TIME, offsetof(EFI_HII_TIME, Hour), MutableBytesOf(Now.Hour)},
      {EFI_IFR_TYPE_TIME, offsetof(EFI_HII_TIME, Minute), MutableBytesOf(Now.Minute)},
      {EFI_IFR_TYPE_TIME, offsetof(EFI_HII_TIME, Second), MutableBytesOf(Now.Second)},
  };
  for (const auto& Entry : Fields) {
    if (Entry.Type == Op.VarStoreType && Entry.Offset == Op.VarStoreInfo) {
      Field = Entry.Field;
      return EFI_SUCCESS;
    }
  }
  return EFI_INVALID_PARAMETER;
}

EFI_STATUS GetClockField(const EXPRESSION_OP_RECORD& Op, OwnedValue& Result) {
  EFI_TIME Now{};
  MutableBytes Field;
  RETURN_IF_ERROR(FindClockField(Op, Now, Field));
  Result.Adopt(TypedValue(Field.size() == sizeof(UINT16) ? EFI_IFR_TYPE_NUM_SIZE_16 : EFI_IFR_TYPE_NUM_SIZE_8));
  CopyMem(&Result.Value, Field.data(), Field.size());
  return EFI_SUCCESS;
}

EFI_STATUS SetClockField(const EXPRESSION_OP_RECORD& Op, const BROWSER_VALUE& Value) {
  EFI_TIME Now{};
  MutableBytes Field;
  RETURN_IF_ERROR(FindClockField(Op, Now, Field));
  CopyMem(Field.data(), &Value.Value, Field.size());
  return gRT->SetTime(&Now);
}

// A buffer store has only its own bytes, and a store of names holds no string ids.
bool IsReachable(const EXPRESSION_OP_RECORD& Op, const STORAGE_RECORD& Storage) {
  if (Storage.HoldsBuffer()) {
    return RangeFits(Op.VarStoreInfo, Op.VarWidth, Storage.Size);
  }
  return Storage.StoreKind != STORE_KIND_NAME_VALUE || Op.VarStoreType != EFI_IFR_TYPE_STRING;
}

EFI_STATUS SetInStorage(const EXPRESSION_OP_RECORD& Op, STORAGE_RECORD& Storage, Bytes Data) {
  if (Storage.HoldsBuffer()) {
    CopyMem(Storage.EditData.Data() + Op.VarStoreInfo, Data.data(), Data.size());
    return EFI_SUCCESS;
  }
  if (Storage.StoreKind == STORE_KIND_NAME_VALUE) {
    return NameValueSet(Storage, Op.VarNameText.get(), ByteTextOf(Data, HexCase::Upper).get(), VALUE_SOURCE_EDIT);
  }
  return gRT->SetVariable(Op.VarNameText.get(), &Storage.StoreGuid, Storage.VariableAttributes, Data.size(),
                          Data.data());
}

}  // namespace

EFI_STATUS OpGet(const EXPRESSION_OP_RECORD& Op, OwnedValue& Result) {
  if (Op.TargetStorage == nullptr) {
    return GetClockField(Op, Result);
  }
  const STORAGE_RECORD& Storage = *Op.TargetStorage;
  if (!IsReachable(Op, Storage)) {
    return RESULT_UNDEFINED;
  }

  BROWSER_VALUE Value = TypedValue(Op.VarStoreType);
  if (Storage.HoldsBuffer()) {
    CopyMem(&Value.Value, Storage.EditData.Data() + Op.VarStoreInfo, Op.VarWidth);
  } else if (Storage.StoreKind == STORE_KIND_NAME_VALUE) {
    const CHAR16* Text = nullptr;
    RETURN_IF_ERROR(NameValueGet(Storage, Op.VarNameText.get(), Text, VALUE_SOURCE_EDIT));
    if (EFI_ERROR(DecodeByteText(Text, MutableBytesAt(&Value.Value, Op.VarWidth)))) {
      return RESULT_UNDEFINED;
    }
  } else {
    UINTN Size = Op.VarWidth;
    RETURN_IF_ERROR(gRT->GetVariable(Op.VarNameText.get(), &Storage.StoreGuid, nullptr, &Size, &Value.Value));
  }
  return Yield(Result, Value);
}

EFI_STATUS OpSet(const EXPRESSION_OP_RECORD& Op, OwnedValue& Result) {
  OwnedValue Value;
  RETURN_IF_ERROR(EvalPop(Value));
  ConditionInputsChanged();
  if (Op.TargetStorage == nullptr) {
    RETURN_IF_ERROR(SetClockField(Op, Value));
  } else if (IsReachable(Op, *Op.TargetStorage)) {
    RETURN_IF_ERROR(SetInStorage(Op, *Op.TargetStorage, BytesAt(&Value.Value, Op.VarWidth)));
  } else {
    return Yield(Result, BooleanValue(false));
  }
  return Yield(Result, BooleanValue(true));
}

}  // namespace Lorimel
