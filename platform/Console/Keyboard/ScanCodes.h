// Turns the bytes of a PS/2 keyboard with the US layout, in scan code set 2, into key strokes.
#pragma once

#include <Protocol/SimpleTextInputEx.h>

#include <optional>

namespace Console {

class ScanCodeDecoder {
 public:
  // The stroke that this byte completes, if any. Releases and modifiers only change the state.
  std::optional<EFI_KEY_DATA> Feed(UINT8 Byte);

  void SetToggles(EFI_KEY_TOGGLE_STATE Toggles) { Locks = Toggles; }

 private:
  void Track(UINT16 Code, bool Down);
  [[nodiscard]] std::optional<EFI_KEY_DATA> StrokeOf(UINT16 Code) const;

  bool Extended = false;
  bool Releasing = false;
  UINT8 BytesToSkip = 0;
  UINT32 Modifiers = 0;
  EFI_KEY_TOGGLE_STATE Locks = 0;
};

}  // namespace Console
