// The bottom row of the browser's rectangle, which marks refused input and pending changes.
#pragma once

#include "LorimelDxe/Browser/Selection.h"

namespace Lorimel {

enum STATUS_KIND : UINT8 {
  STATUS_INPUT_ERROR = 1,
  STATUS_PENDING_CHANGES = 2,
  STATUS_REFRESH = 0xFF,  // draws again whichever of the two holds
};

// Outlasts the form: the marker stays until the user moves on or saves.
inline bool gInputErrorShown = false;

// Showing pending changes is also what records them: it marks the shown form when the chosen statement has a place to
// be saved in.
void StatusBarUpdate(const BROWSER_SELECTION* Selection, STATUS_KIND Kind, bool Show);

inline void InputErrorShow(bool Show) {
  StatusBarUpdate(nullptr, STATUS_INPUT_ERROR, Show);
}

}  // namespace Lorimel
