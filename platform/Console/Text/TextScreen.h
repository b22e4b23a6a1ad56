// The text output protocol up to the point where a device differs: modes, the cursor, wrapping and scrolling.
#pragma once

#include <Protocol/SimpleTextOutput.h>

namespace Console {

struct TEXT_SIZE {
  INT32 Columns;
  INT32 Rows;
};

// The one mode that every device here has.
inline constexpr TEXT_SIZE STANDARD_TEXT_SIZE{80, 25};
inline constexpr INT32 DEFAULT_ATTRIBUTE = EFI_LIGHTGRAY | EFI_BACKGROUND_BLACK;

constexpr UINTN ForegroundOf(INT32 Attribute) {
  return Attribute & 0x0F;
}
constexpr UINTN BackgroundOf(INT32 Attribute) {
  return Attribute >> 4 & 0x07;
}

// By itself it is a screen that shows nothing. A device overrides the hooks, which act under the current attribute.
class TextScreen : public EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL {
 public:
  explicit TextScreen(std::span<const TEXT_SIZE> Modes = {&STANDARD_TEXT_SIZE, 1});
  TextScreen(const TextScreen&) = delete;
  TextScreen& operator=(const TextScreen&) = delete;

  [[nodiscard]] TEXT_SIZE Size() const { return Modes[State.Mode]; }

 protected:
  ~TextScreen() = default;

  // These two bracket every call that changes the cells or the cursor.
  virtual void BeginUpdate() {}
  virtual void EndUpdate() {}

  [[nodiscard]] virtual bool HasGlyph(CHAR16 /*Character*/) const { return true; }
  // At the cursor, which has room for that many cells. False when the device has no such glyph.
  virtual bool Draw(CHAR16 /*Character*/, INT32 /*Cells*/) { return true; }
  virtual void Erase() {}
  virtual void ScrollUp() {}
  // A line feed has moved the cursor down without scrolling.
  virtual void LineFed() {}

 private:
  class Update;

  EFI_STATUS Write(const CHAR16* String);
  [[nodiscard]] EFI_STATUS Test(const CHAR16* String) const;
  EFI_STATUS Query(UINTN Number, UINTN* Columns, UINTN* Rows) const;
  EFI_STATUS Select(UINTN Number);
  EFI_STATUS Colour(UINTN Attribute);
  EFI_STATUS Clear();
  EFI_STATUS Place(UINTN Column, UINTN Row);
  EFI_STATUS ShowCursor(bool Visible);

  bool Interpret(CHAR16 Character);
  bool Print(CHAR16 Character);
  bool NextRow();

  std::span<const TEXT_SIZE> Modes;
  EFI_SIMPLE_TEXT_OUTPUT_MODE State;
  // The last cell was just written. The screen scrolls only if another character follows.
  bool Full = false;
};

}  // namespace Console
