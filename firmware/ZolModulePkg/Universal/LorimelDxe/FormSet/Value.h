// The typed value of questions, options, defaults and expressions.
#pragma once

#include <Uefi/IfrOpCodes.h>

namespace Lorimel {

// Scalars compare by all of Value.u64, so the bytes that a narrow type does not use are zero.
struct BROWSER_VALUE {
  UINT8 Type = EFI_IFR_TYPE_NUM_SIZE_8;
  UINT8* Buffer = nullptr;  // not owned
  UINT16 BufferLength = 0;
  EFI_IFR_TYPE_VALUE Value{};

  bool IsInteger() const { return Type <= EFI_IFR_TYPE_NUM_SIZE_64; }
  bool IsBoolean() const { return Type == EFI_IFR_TYPE_BOOLEAN; }
  // An integer, a truth value, a time or a date.
  bool IsScalar() const { return Type <= EFI_IFR_TYPE_DATE; }
  bool IsString() const { return Type == EFI_IFR_TYPE_STRING; }
  bool IsBuffer() const { return Type == EFI_IFR_TYPE_BUFFER; }
  bool IsUndefined() const { return Type == EFI_IFR_TYPE_UNDEFINED; }
  bool IsTrue() const { return IsBoolean() && Value.b != 0; }

  UINT64 Number() const { return Value.u64; }
  Bytes BufferBytes() const { return {Buffer, BufferLength}; }
};
static_assert(sizeof(BROWSER_VALUE) == 40);

// Number fits the type.
BROWSER_VALUE TypedValue(UINT8 Type, UINT64 Number = 0);

inline BROWSER_VALUE BooleanValue(bool Truth) {
  return TypedValue(EFI_IFR_TYPE_BOOLEAN, Truth ? 1 : 0);
}
inline BROWSER_VALUE IntegerValue(UINT64 Number) {
  return TypedValue(EFI_IFR_TYPE_NUM_SIZE_64, Number);
}
inline BROWSER_VALUE StringValue(EFI_STRING_ID Id) {
  return TypedValue(EFI_IFR_TYPE_STRING, Id);
}

// A value that refers to Data, of at most 65,535 bytes.
BROWSER_VALUE BytesValue(MutableBytes Data);

// A value with bytes of its own: assigning a buffer copies them. It starts undefined.
class OwnedValue : public BROWSER_VALUE {
 public:
  OwnedValue() : BROWSER_VALUE{.Type = EFI_IFR_TYPE_UNDEFINED} {}
  OwnedValue(const OwnedValue&) = delete;
  ~OwnedValue() { Adopt({}); }

  OwnedValue& operator=(const OwnedValue& Other) = delete;

  // Copies the value. When the pool runs out the value becomes undefined and the status says so.
  [[nodiscard]] EFI_STATUS Assign(const BROWSER_VALUE& Other);

  // These two take over and hand on a value together with the duty to free its bytes.
  void Adopt(const BROWSER_VALUE& Other);
  BROWSER_VALUE Release();
};

// Clears the bytes of Value.u64 that a scalar's type does not use.
void WidenValueTo64(BROWSER_VALUE& Value);

// Orders two values by the sign of Result. Scalars are ordered by their signed difference, so all ones is less than 1.
// Unsupported for kinds that have no common order; strings of different ids need the package list of their texts.
EFI_STATUS CompareValues(const BROWSER_VALUE& Value1, const BROWSER_VALUE& Value2, INTN& Result,
                         EFI_HII_HANDLE HiiHandle);

// Values that cannot be compared are unequal.
bool ValuesEqual(const BROWSER_VALUE& Value1, const BROWSER_VALUE& Value2, EFI_HII_HANDLE HiiHandle = nullptr);

}  // namespace Lorimel
