// The stack that lets a driver call the browser again from inside one of its callbacks.
#pragma once

#include "LorimelDxe/FormSet/Records.h"

namespace Lorimel {

// How deep the browser has been entered; 0 while it is idle.
inline UINTN gBrowserContextCount = 0;

// Save and restore the globals of the outer level, if there is one. A pop follows each push that succeeded.
[[nodiscard]] EFI_STATUS BrowserContextPush();
void BrowserContextPop();

// Whether this level or an outer one is showing a form set of the package list.
bool HandleInSavedContext(EFI_HII_HANDLE HiiHandle);

// Whether an outer level is showing this very parse.
bool FormSetInSavedContext(const FORMSET_RECORD& FormSet);

// The parse of the same form set that the nearest outer level is showing, or null.
FORMSET_RECORD* OuterParseOf(const FORMSET_RECORD& FormSet);

}  // namespace Lorimel
