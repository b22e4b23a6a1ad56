// What one call of SendForm shows, where on the screen, and what the user chose there.
#pragma once

#include "LorimelDxe/FormSet/Records.h"

#include <Protocol/FormBrowser2.h>

namespace Lorimel {

struct MENU_HISTORY_ENTRY;

enum SELECTION_ACTION : UINTN {
  SELECTION_ACTION_NONE,
  SELECTION_ACTION_SHOW_FORM,       // show the target form, or show it again
  SELECTION_ACTION_RELOAD_FORMSET,  // parse the target form set anew, and show that
  SELECTION_ACTION_EXIT,
};

struct BROWSER_SELECTION {
  EFI_HII_HANDLE HiiHandle = nullptr;
  EFI_GUID TargetFormSetGuid{};          // may name a class until the form set is loaded
  EFI_FORM_ID TargetFormId = 0;          // 0: the first form
  EFI_QUESTION_ID TargetQuestionId = 0;  // 0: the question that was highlighted last
  UINTN DateTimePart = 0;

  UINTN MenuTopRow = 0;
  UINTN MenuBottomRow = 0;
  UINTN PromptColumn = 0;
  UINTN OptionColumn = 0;

  SELECTION_ACTION NextAction = SELECTION_ACTION_NONE;
  FORMSET_RECORD* ShownFormSet = nullptr;
  FORM_RECORD* ShownForm = nullptr;
  STATEMENT_RECORD* ChosenStatement = nullptr;
  bool HasEditableQuestion = false;
  MENU_HISTORY_ENTRY* MenuHistoryEntry = nullptr;
};

// Set only while the browsing loop runs.
inline BROWSER_SELECTION* gActiveSelection = nullptr;

// RightColumn and BottomRow lie one past the last usable column and row.
inline EFI_SCREEN_DESCRIPTOR gScreenArea{};
inline UINTN gFooterRows = 0;
inline UINT16 gOptionWidth = 0;
inline UINT16 gPromptWidth = 0;
inline UINT16 gHelpBlockWidth = 0;

// Makes SendForm ask its caller for a reset.
inline bool gSystemResetNeeded = false;

}  // namespace Lorimel
