// The two members of the form browser protocol.
#pragma once

#include <Protocol/FormBrowser2.h>

namespace Lorimel {

// Shows a form set of each package list in turn and returns the status of the last. Not-found is also the ordinary
// result of a link to a form that does not exist, which is how the setup pages leave the browser.
EFI_STATUS SendForm(const EFI_FORM_BROWSER2_PROTOCOL* This, const EFI_HII_HANDLE* Handles, UINTN HandleCount,
                    const EFI_GUID* FormSetGuid, EFI_FORM_ID FormId, const EFI_SCREEN_DESCRIPTOR* ScreenDimensions,
                    EFI_BROWSER_ACTION_REQUEST* ActionRequest);

// Reads or overwrites the edit copy of a storage of the shown form set, as a configuration string without its header.
// Writing makes nothing pending.
EFI_STATUS BrowserCallback(const EFI_FORM_BROWSER2_PROTOCOL* This, UINTN* ResultsDataSize, CHAR16* ResultsData,
                           BOOLEAN RetrieveData, const EFI_GUID* VariableGuid, const CHAR16* VariableName);

}  // namespace Lorimel
