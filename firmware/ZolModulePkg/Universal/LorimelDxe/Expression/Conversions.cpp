// The operators that turn a value into a truth value, a number or a text.
#include "LorimelDxe/Expression/Operators.h"
#include "LorimelDxe/Values/ValueText.h"

namespace Lorimel {
namespace {

// What TO_STRING gives is cut to fit this, with its terminator.
using SHORT_TEXT = std::array<CHAR16, 38>;

template <typename Argument>
EFI_STATUS YieldFormatted(const FORMSET_RECORD& FormSet, OwnedValue& Result, const CHAR16* Format, Argument Value) {
  SHORT_TEXT Text{};
  UnicodeFormat(Text.data(), sizeof(Text), Format, Value);
  return YieldText(FormSet, Result, Text.data());
}

EFI_STATUS IntegerToString(const FORMSET_RECORD& FormSet, UINT64 Number, UINT8 Format, OwnedValue& Result) {
  switch (Format) {
    case EFI_IFR_STRING_UNSIGNED_DEC: return YieldText(FormSet, Result, DecimalTextOf(Number, false).data());
    case EFI_IFR_STRING_SIGNED_DEC: return YieldText(FormSet, Result, DecimalTextOf(Number, true).data());
    // The print rules know only upper-case digits.
    case EFI_IFR_STRING_LOWERCASE_HEX:
    case EFI_IFR_STRING_UPPERCASE_HEX: return YieldFormatted(FormSet, Result, u"%lx", Number);
    default: return RESULT_UNDEFINED;
  }
}

// Format 0 reads the bytes as ASCII, any other as UCS-2. The print rules would make an empty text a blank.
EFI_STATUS BufferToString(const FORMSET_RECORD& FormSet, Bytes Data, UINT8 Format, OwnedValue& Result) {
  const PoolBuffer Terminated{AlignUp(Data.size(), sizeof(CHAR16))};
  if (!Terminated) {
    return EFI_OUT_OF_RESOURCES;
  }
  CopyMem(Terminated.Data(), Data.data(), Data.size());
  const bool IsAscii = Format == 0;
  if ((IsAscii ? Terminated.Text<CHAR8>()[0] : Terminated.Text<CHAR16>()[0]) == 0) {
    return YieldText(FormSet, Result, u"");
  }
  return YieldFormatted(FormSet, Result, IsAscii ? u"%a" : u"%s", Terminated.Data());
}

PoolString UpperTextOf(const FORMSET_RECORD& FormSet, const BROWSER_VALUE& String) {
  PoolString Text = TextOf(FormSet, String);
  if (Text) {
    UpcaseLatinLetters(Text.get());
  }
  return Text;
}

}  // namespace

void UpcaseLatinLetters(CHAR16* String) {
  for (; *String != 0; ++String) {
    *String = CharUpcase(*String);
  }
}

EFI_STATUS OpToBoolean(const FORMSET_RECORD& FormSet, OwnedValue& Result) {
  OwnedValue Operand;
  RETURN_IF_ERROR(EvalPop(Operand));
  if (Operand.IsScalar()) {
    return Yield(Result, BooleanValue(Operand.Number() != 0));
  }
  if (Operand.IsBuffer()) {
    return Yield(Result,
                 BooleanValue(std::ranges::any_of(Operand.BufferBytes(), [](UINT8 Byte) { return Byte != 0; })));
  }
  if (Operand.IsString()) {
    const PoolString Text = UpperTextOf(FormSet, Operand);
    if (!Text) {
      return EFI_OUT_OF_RESOURCES;
    }
    const bool Truth = StrCompare(Text.get(), u"TRUE") == 0;
    return Truth || StrCompare(Text.get(), u"FALSE") == 0 ? Yield(Result, BooleanValue(Truth)) : RESULT_UNDEFINED;
  }
  return Yield(Result, Operand);
}

EFI_STATUS OpToUint(const FORMSET_RECORD& FormSet, OwnedValue& Result) {
  OwnedValue Operand;
  RETURN_IF_ERROR(EvalPop(Operand));
  UINT64 Number = 0;
  if (Operand.IsScalar()) {
    Number = Operand.Number();
  } else if (Operand.IsString()) {
    const PoolString Text = UpperTextOf(FormSet, Operand);
    if (!Text) {
      return EFI_OUT_OF_RESOURCES;
    }
    Number = StrFind(Text.get(), u"0X") != nullptr ? StrParseHexU64(Text.get()) : StrParseDecimalU64(Text.get());
  } else if (Operand.IsBuffer() && Operand.BufferLength <= sizeof(Number)) {
    CopyMem(&Number, Operand.Buffer, Operand.BufferLength);
  } else {
    return RESULT_UNDEFINED;
  }
  return Yield(Result, IntegerValue(Number));
}

EFI_STATUS OpToString(const FORMSET_RECORD& FormSet, UINT8 Format, OwnedValue& Result) {
  OwnedValue Operand;
  RETURN_IF_ERROR(EvalPop(Operand));
  if (Operand.IsInteger()) {
    return IntegerToString(FormSet, Operand.Number(), Format, Result);
  }
  if (Operand.IsBoolean()) {
    return YieldText(FormSet, Result, Operand.IsTrue() ? u"True" : u"False");
  }
  if (Operand.IsBuffer()) {
    return BufferToString(FormSet, Operand.BufferBytes(), Format, Result);
  }
  return Operand.IsString() ? Yield(Result, Operand) : RESULT_UNDEFINED;
}

}  // namespace Lorimel
