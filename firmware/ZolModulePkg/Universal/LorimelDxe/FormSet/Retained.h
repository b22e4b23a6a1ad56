// The parsed form sets that the browser keeps: those being shown, those left with pending changes, and those loaded to
// receive defaults at system scope.
#pragma once

#include "LorimelDxe/FormSet/Records.h"

namespace Lorimel {

inline constinit RecordList<FORMSET_RECORD> gRetainedFormSetList;

// The form set being shown. While a new parse of it gets its values, this is still the earlier one, or null.
inline FORMSET_RECORD* gRetainedFormSet = nullptr;

// The first retained form set of the package list; with a GUID, the first with that GUID.
FORMSET_RECORD* RetainedFormSetFind(EFI_HII_HANDLE HiiHandle, const EFI_GUID* FormSetGuid = nullptr);

// gRetainedFormSet when that is a parse of the same form set, else null.
FORMSET_RECORD* EarlierParseOf(const FORMSET_RECORD& FormSet);

// Makes a new parse gRetainedFormSet, once it has taken over the values of the earlier one. The list owns it from then
// on. What it supersedes is released.
void ShownFormSetRetain(FORMSET_RECORD& FormSet);

// Unlinks and frees a retained form set, unless an outer level of the browser is showing it.
void RetainedFormSetRelease(FORMSET_RECORD& FormSet);

bool AnyRetainedChangesPending();

// Puts off every release until it goes. Whoever calls drivers during a walk of the list holds one, because a driver
// that updates its forms has its retained form set dropped.
class RetainedFormSetsPin {
 public:
  RetainedFormSetsPin();
  RetainedFormSetsPin(const RetainedFormSetsPin&) = delete;
  RetainedFormSetsPin& operator=(const RetainedFormSetsPin&) = delete;
  ~RetainedFormSetsPin();
};

}  // namespace Lorimel
