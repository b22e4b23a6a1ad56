// The browser's message boxes. They need the browser texts loaded.
#pragma once

#include <Base.h>

namespace Lorimel {

// Shows the text above "Press ENTER to continue" until the user does so.
void PopUpNotice(const CHAR16* Text);

enum class Answer : UINT8 { Yes, No, Cancel };

// Drops one waiting key, then asks until the user presses the key for yes or for no, or Esc where that may cancel.
Answer PopUpAskYesNo(const CHAR16* Question, const CHAR16* Choices, bool MayCancel);

}  // namespace Lorimel
