// What surrounds the menu of a form: the title or the banner above it, and the footer with its key help below.
#pragma once

#include "LorimelDxe/Browser/Selection.h"

namespace Lorimel {

struct MENU_OPTION_RECORD;

inline constexpr UINTN TITLE_BOX_ROWS = 3;

bool IsFrontPage();

// The row of the footer's top border.
UINTN FooterTopRow();

// Clears the whole console first. A modal form has no frame.
void DrawFormFrame(const BROWSER_SELECTION& Selection);

void DrawFormTitle(const BROWSER_SELECTION& Selection);

// The keys that act on the highlighted option; Selected while it is being edited.
void DrawKeyHelp(const BROWSER_SELECTION& Selection, const MENU_OPTION_RECORD& Option, bool Selected);

// Cuts each key's help text, for good, to the width of its column.
void DrawHotKeyHelp();

}  // namespace Lorimel
