// The browser's message boxes. They need the browser texts loaded.
#pragma once

#include <Protocol/SimpleTextInput.h>

#include <initializer_list>

namespace Lorimel {

// A line that begins with a blank is drawn as an input field.
using PopUpLines = std::initializer_list<const CHAR16*>;

// Where the first line of a box lies, inside its border, and whether every line could be written.
struct POP_UP_PLACE {
  UINTN Column;
  UINTN Row;
  UINTN Width;
  bool Complete = true;
};

// The box has room for Width - 1 cells, or for as many as the rectangle allows.
POP_UP_PLACE DrawPopUpFrom(UINTN Width, PopUpLines Lines);

template <typename... Texts>
POP_UP_PLACE DrawPopUp(UINTN Width, Texts... Lines) {
  return DrawPopUpFrom(Width, {Lines...});
}

// Shows the lines and either takes one key, or lets the user type into InputBuffer until Enter. Esc then gives
// device-error. A box whose lines cannot all be written, for lack of pool, takes no key and gives out-of-resources.
EFI_STATUS PopUpDialog(bool TakeFirstKey, std::span<CHAR16> InputBuffer, EFI_INPUT_KEY* Key, PopUpLines Lines);

// Shows the text above "Press ENTER to continue" until the user does so. A notice that cannot be written is left out.
void PopUpNotice(const CHAR16* Text, const CHAR16* Heading = u"");

// Unasked when the question could not be written, and so was not put to the user.
enum class Answer : UINT8 { Yes, No, Cancel, Unasked };

// Drops one waiting key, then asks until the user presses the key for yes or for no, or Esc where that may cancel.
Answer PopUpAskYesNo(const CHAR16* Question, const CHAR16* Choices, bool MayCancel);

EFI_INPUT_KEY KeyStrokeWait();

}  // namespace Lorimel
