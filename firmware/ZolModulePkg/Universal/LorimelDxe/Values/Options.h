// The options of one-of questions and ordered lists, and the elements of such a list.
#pragma once

#include "LorimelDxe/FormSet/Records.h"

#include <optional>

namespace Lorimel {

// Whether no condition held for the option when its conditions were last evaluated.
bool OptionIsVisible(const ONE_OF_OPTION_RECORD& Option);

// The first visible option with that value, or null.
ONE_OF_OPTION_RECORD* OptionForValueFind(const STATEMENT_RECORD& Question, const BROWSER_VALUE& Value);

// A list has MaxContainers elements and ends early at one that is 0. An element that lies beyond them, or is not of an
// integer type, reads as 0 and is not written.
UINT64 ListElementGet(const STATEMENT_RECORD& List, UINTN Index);
void ListElementSet(STATEMENT_RECORD& List, UINTN Index, UINT64 Value);
std::optional<UINTN> ListElementFind(const STATEMENT_RECORD& List, UINT64 Value);
UINTN ListLength(const STATEMENT_RECORD& List);

// Zeroes the elements from Length on.
void ListTruncate(STATEMENT_RECORD& List, UINTN Length);

// Makes the list hold its visible options, in their order.
void ListTakeOptionOrder(STATEMENT_RECORD& List);

// The visible option that an element stands for, or null.
ONE_OF_OPTION_RECORD* OptionOfListElement(const STATEMENT_RECORD& List, UINTN Index);

}  // namespace Lorimel
