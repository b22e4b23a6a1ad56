// The file explorer, in which the user picks a file to boot at once or to make a boot or driver option of.
#pragma once

#include "Halvane/BootMaint/State.h"

namespace Halvane {

// Lists the file systems when nothing is listed yet, and otherwise acts on the item that the question stands for.
// Not-found when the page has outlasted its items.
EFI_STATUS ExplorerNavigate(BMM_STATE_RECORD& State, EFI_QUESTION_ID QuestionId);

}  // namespace Halvane
