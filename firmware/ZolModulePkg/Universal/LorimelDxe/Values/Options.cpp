// Finding options by value, and the elements of ordered lists.
#include "LorimelDxe/Values/Options.h"

#include "LorimelDxe/Expression/Evaluate.h"

namespace Lorimel {
namespace {

MutableBytes ElementAt(const STATEMENT_RECORD& List, UINTN Index) {
  if (!List.BufferValue || Index >= List.MaxContainers || List.ElementType > EFI_IFR_TYPE_NUM_SIZE_64) {
    return {};
  }
  const UINTN Width = IfrValueWidth(List.ElementType);
  return List.BufferValue.View().subspan(Index * Width, Width);
}

}  // namespace

bool OptionIsVisible(const ONE_OF_OPTION_RECORD& Option) {
  return LastConditionResult(Option.SuppressExpression) == ConditionNone;
}

ONE_OF_OPTION_RECORD* OptionForValueFind(const STATEMENT_RECORD& Question, const BROWSER_VALUE& Value) {
  return Question.Options.Find(
      [&](const auto& Option) { return ValuesEqual(Option.Value, Value) && OptionIsVisible(Option); });
}

UINT64 ListElementGet(const STATEMENT_RECORD& List, UINTN Index) {
  UINT64 Value = 0;
  const Bytes Element = ElementAt(List, Index);
  CopyMem(&Value, Element.data(), Element.size());
  return Value;
}

void ListElementSet(STATEMENT_RECORD& List, UINTN Index, UINT64 Value) {
  const MutableBytes Element = ElementAt(List, Index);
  CopyMem(Element.data(), &Value, Element.size());
}

std::optional<UINTN> ListElementFind(const STATEMENT_RECORD& List, UINT64 Value) {
  for (UINTN Index = 0; ListElementGet(List, Index) != 0; ++Index) {
    if (ListElementGet(List, Index) == Value) {
      return Index;
    }
  }
  return std::nullopt;
}

UINTN ListLength(const STATEMENT_RECORD& List) {
  UINTN Length = 0;
  while (ListElementGet(List, Length) != 0) {
    ++Length;
  }
  return Length;
}

void ListTruncate(STATEMENT_RECORD& List, UINTN Length) {
  for (UINTN Index = Length; Index < List.MaxContainers; ++Index) {
    ListElementSet(List, Index, 0);
  }
}

void ListTakeOptionOrder(STATEMENT_RECORD& List) {
  UINTN Length = 0;
  for (const ONE_OF_OPTION_RECORD& Option : List.Options) {
    if (OptionIsVisible(Option)) {
      ListElementSet(List, Length++, Option.Value.Number());
    }
  }
  ListTruncate(List, Length);
}

ONE_OF_OPTION_RECORD* OptionOfListElement(const STATEMENT_RECORD& List, UINTN Index) {
  return OptionForValueFind(List, TypedValue(List.ElementType, ListElementGet(List, Index)));
}

}  // namespace Lorimel
