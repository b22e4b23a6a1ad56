// The operators on strings, and those that treat a buffer like one.
#include "LorimelDxe/Expression/Operators.h"
#include "LorimelDxe/FormSet/Strings.h"

#include <Library/ProtocolLib.h>
#include <Protocol/UnicodeCollation.h>

namespace Lorimel {
namespace {

EFI_UNICODE_COLLATION_PROTOCOL* gCollation = nullptr;

EFI_STATUS BindCollationProtocol() {
  return gCollation != nullptr ? EFI_SUCCESS : LocateProtocol(gCollation);
}

// The operands of FIND, TOKEN and SPAN.
struct SEARCH {
  PoolString Text;  // null when an operand has the wrong type
  PoolString Sought;
  UINT64 Number = 0;
};

EFI_STATUS PopSearch(const FORMSET_RECORD& FormSet, SEARCH& Search) {
  OwnedValue Text;
  OwnedValue Sought;
  OwnedValue Number;
  RETURN_IF_ERROR(EvalPop(Text, Sought, Number));
  if (Text.IsString() && Sought.IsString() && Number.IsInteger()) {
    Search.Text = TextOf(FormSet, Text);
    Search.Sought = TextOf(FormSet, Sought);
    Search.Number = Number.Number();
    if (!Search.Text || !Search.Sought) {
      return EFI_OUT_OF_RESOURCES;
    }
  }
  return EFI_SUCCESS;
}

// Ranges lists the first and the last character of each.
bool IsInRanges(CHAR16 Character, const CHAR16* Ranges) {
  for (; Ranges[0] != 0 && Ranges[1] != 0; Ranges += 2) {
    if (Character >= Ranges[0] && Character <= Ranges[1]) {
      return true;
    }
  }
  return false;
}

// As much of the wanted part as there is.
template <typename Element>
std::span<Element> PartOf(std::span<Element> Whole, UINT64 Start, UINT64 Length) {
  const std::span<Element> Rest = Whole.subspan(std::min<UINT64>(Start, Whole.size()));
  return Rest.first(std::min<UINT64>(Length, Rest.size()));
}

// Unlike strings, buffers join with the right operand first.
EFI_STATUS JoinBuffers(const BROWSER_VALUE& Left, const BROWSER_VALUE& Right, OwnedValue& Result) {
  const UINTN Length = UINTN{Left.BufferLength} + Right.BufferLength;
  if (Length > MAX_UINT16) {
    return RESULT_UNDEFINED;
  }
  const PoolBuffer Joined{Length};
  if (!Joined) {
    return EFI_OUT_OF_RESOURCES;
  }
  CopyMem(Joined.Data(), Right.Buffer, Right.BufferLength);
  CopyMem(Joined.Data() + Right.BufferLength, Left.Buffer, Left.BufferLength);
  return Yield(Result, BytesValue(Joined.View()));
}

}  // namespace

EFI_STATUS OpStringRef(OwnedValue& Result) {
  std::optional<EFI_STRING_ID> Id;
  RETURN_IF_ERROR(EvalPopId(Id));
  return Id ? Yield(Result, StringValue(*Id)) : RESULT_UNDEFINED;
}

EFI_STATUS OpChangeCase(const FORMSET_RECORD& FormSet, UINT8 Operand, OwnedValue& Result) {
  RETURN_IF_ERROR(BindCollationProtocol());
  OwnedValue String;
  RETURN_IF_ERROR(EvalPop(String));
  if (!String.IsString()) {
    return RESULT_UNDEFINED;
  }
  const PoolString Text = TextOf(FormSet, String);
  if (!Text) {
    return EFI_OUT_OF_RESOURCES;
  }
  const auto Convert = Operand == EFI_IFR_TO_LOWER_OP ? gCollation->StrLwr : gCollation->StrUpr;
  Convert(gCollation, Text.get());
  return YieldText(FormSet, Result, Text.get());
}

EFI_STATUS OpLength(const FORMSET_RECORD& FormSet, OwnedValue& Result) {
  OwnedValue Operand;
  RETURN_IF_ERROR(EvalPop(Operand));
  if (Operand.IsString()) {
    const PoolString Text = TextOf(FormSet, Operand);
    return Text ? Yield(Result, IntegerValue(StrLen(Text.get()))) : EFI_OUT_OF_RESOURCES;
  }
  return Operand.IsBuffer() ? Yield(Result, IntegerValue(Operand.BufferLength)) : RESULT_UNDEFINED;
}

EFI_STATUS OpCatenate(const FORMSET_RECORD& FormSet, OwnedValue& Result) {
  OwnedValue Left;
  OwnedValue Right;
  RETURN_IF_ERROR(EvalPop(Left, Right));
  if (Left.IsBuffer() && Right.IsBuffer()) {
    return JoinBuffers(Left, Right, Result);
  }
  if (!Left.IsString() || !Right.IsString()) {
    return RESULT_UNDEFINED;
  }
  // Texts have the same bound as buffers: twenty doublings would take one past what the string library can measure.
  const PoolString LeftText = TextOf(FormSet, Left);
  const PoolString RightText = TextOf(FormSet, Right);
  if (!LeftText || !RightText) {
    return EFI_OUT_OF_RESOURCES;
  }
  if (StrLen(LeftText.get()) + StrLen(RightText.get()) > MAX_UINT16) {
    return RESULT_UNDEFINED;
  }
  const PoolString Joined = PoolStringJoinOrNull({LeftText.get(), RightText.get()});
  return Joined ? YieldText(FormSet, Result, Joined.get()) : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS OpMatch(const FORMSET_RECORD& FormSet, OwnedValue& Result) {
  RETURN_IF_ERROR(BindCollationProtocol());
  OwnedValue Pattern;
  OwnedValue String;
  RETURN_IF_ERROR(EvalPop(Pattern, String));
  if (!Pattern.IsString() || !String.IsString()) {
    return RESULT_UNDEFINED;
  }
  const PoolString StringText = TextOf(FormSet, String);
  const PoolString PatternText = TextOf(FormSet, Pattern);
  if (!StringText || !PatternText) {
    return EFI_OUT_OF_RESOURCES;
  }
  const BOOLEAN Matches = gCollation->MetaiMatch(gCollation, StringText.get(), PatternText.get());
  return Yield(Result, BooleanValue(Matches != 0));
}

EFI_STATUS OpFind(const FORMSET_RECORD& FormSet, UINT8 Format, OwnedValue& Result) {
  if (Format > EFI_IFR_FF_CASE_INSENSITIVE) {
    return EFI_INVALID_PARAMETER;
  }
  SEARCH Search;
  RETURN_IF_ERROR(PopSearch(FormSet, Search));
  if (!Search.Text) {
    return RESULT_UNDEFINED;
  }
  if (Format == EFI_IFR_FF_CASE_INSENSITIVE) {
    UpcaseLatinLetters(Search.Text.get());
    UpcaseLatinLetters(Search.Sought.get());
  }
  const CHAR16* Text = Search.Text.get();
  const CHAR16* Found = Search.Number < StrLen(Text) ? StrFind(Text + Search.Number, Search.Sought.get()) : nullptr;
  return Yield(Result, IntegerValue(Found != nullptr ? Found - Text : MAX_UINT64));
}

EFI_STATUS OpMid(const FORMSET_RECORD& FormSet, OwnedValue& Result) {
  OwnedValue Whole;
  OwnedValue Start;
  OwnedValue Length;
  RETURN_IF_ERROR(EvalPop(Whole, Start, Length));
  if (!Start.IsInteger() || !Length.IsInteger() || !(Whole.IsBuffer() || Whole.IsString())) {
    return RESULT_UNDEFINED;
  }
  if (Whole.IsBuffer()) {
    return Yield(Result,
                 BytesValue(PartOf(MutableBytes{Whole.Buffer, Whole.BufferLength}, Start.Number(), Length.Number())));
  }
  const PoolString Text = TextOf(FormSet, Whole);
  if (!Text) {
    return EFI_OUT_OF_RESOURCES;
  }
  const auto Part = PartOf(std::span{Text.get(), StrLen(Text.get())}, Start.Number(), Length.Number());
  *(Part.data() + Part.size()) = 0;
  return YieldText(FormSet, Result, Part.data());
}

EFI_STATUS OpToken(const FORMSET_RECORD& FormSet, OwnedValue& Result) {
  SEARCH Search;
  RETURN_IF_ERROR(PopSearch(FormSet, Search));
  if (!Search.Text) {
    return RESULT_UNDEFINED;
  }
  const CHAR16* Delimiter = Search.Sought.get();
  const UINTN DelimiterLength = StrLen(Delimiter);
  CHAR16* Token = Search.Text.get();
  for (UINT64 Index = 0; Index < Search.Number; ++Index) {
    Token = StrFind(Token, Delimiter);
    if (Token == nullptr || DelimiterLength == 0) {
      return YieldText(FormSet, Result, u"");
    }
    Token += DelimiterLength;
  }
  if (CHAR16* End = StrFind(Token, Delimiter)) {
    *End = 0;
  }
  return YieldText(FormSet, Result, Token);
}

EFI_STATUS OpSpan(const FORMSET_RECORD& FormSet, UINT8 Flags, OwnedValue& Result) {
  SEARCH Search;
  RETURN_IF_ERROR(PopSearch(FormSet, Search));
  if (!Search.Text || Search.Number >= StrLen(Search.Text.get())) {
    return RESULT_UNDEFINED;
  }
  UINTN Position = Search.Number;
  for (; Search.Text[Position] != 0; ++Position) {
    const bool InRanges = IsInRanges(Search.Text[Position], Search.Sought.get());
    if (Flags == (InRanges ? EFI_IFR_FLAGS_FIRST_MATCHING : EFI_IFR_FLAGS_FIRST_NON_MATCHING)) {
      break;
    }
  }
  return Yield(Result, IntegerValue(Position));
}

}  // namespace Lorimel
