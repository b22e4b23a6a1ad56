// The configuration access through which the browser reaches the two form sets.
#pragma once

#include <Protocol/HiiConfigAccess.h>

namespace Halvane {

EFI_STATUS BmmConfigExtract(const EFI_HII_CONFIG_ACCESS_PROTOCOL* This, const CHAR16* Request, const CHAR16** Progress,
                            CHAR16** Results);

// Saving the changes from the browser, on the way out, commits the pages of settings that the user left with changes,
// in the order left, and then the page entered last.
EFI_STATUS BmmConfigRoute(const EFI_HII_CONFIG_ACCESS_PROTOCOL* This, const CHAR16* Configuration,
                          const CHAR16** Progress);

EFI_STATUS BmmFormCallback(const EFI_HII_CONFIG_ACCESS_PROTOCOL* This, EFI_BROWSER_ACTION Action,
                           EFI_QUESTION_ID QuestionId, UINT8 Type, EFI_IFR_TYPE_VALUE* Value,
                           EFI_BROWSER_ACTION_REQUEST* ActionRequest);

EFI_STATUS ExplorerFormCallback(const EFI_HII_CONFIG_ACCESS_PROTOCOL* This, EFI_BROWSER_ACTION Action,
                                EFI_QUESTION_ID QuestionId, UINT8 Type, EFI_IFR_TYPE_VALUE* Value,
                                EFI_BROWSER_ACTION_REQUEST* ActionRequest);

}  // namespace Halvane
