// The state of the menu on the screen, which a nested call of the browser saves and restores.
#pragma once

#include "LorimelDxe/FormSet/RecordList.h"

namespace Lorimel {

struct MENU_OPTION_RECORD;
struct REFRESH_RECORD;

inline constinit RecordList<MENU_OPTION_RECORD> gMenuOptions;
inline REFRESH_RECORD* gTimedRefreshList = nullptr;

// The scan code of an arrow key that stands in for the next key read; 0 for none.
inline UINT16 gPendingArrowKey = 0;

}  // namespace Lorimel
