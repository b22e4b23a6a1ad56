// The parsed form sets that the browser keeps: those being shown, those left with pending changes, and those loaded to
// receive defaults at system scope.
//
// Who owns a parse, and when it goes:
// - Showing a form set parses it afresh, and that level of SendForm owns the parse until the browsing loop has given it
//   its values, taking them over from gRetainedFormSet, the earlier parse of the same form set if there is one. The
//   loop then hands it to gRetainedFormSetList, which owns it from then on; if the loop fails before that, the parse is
//   freed with the level.
// - A retained parse goes when a newer parse of the same form set is retained, when another of its package list is
//   retained while it has no pending changes, when SendForm finishes with it and it has none, when changes are
//   submitted or discarded at system scope, and when its package list is removed.
// - Defaults at system scope retain the first form set of each package list that has none retained yet.
// - No release happens while an outer level of the browser shows the form set, and releases wait while a
//   RetainedFormSetsPin is held; ReleaseDue marks those that wait.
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
