// What all text screens do alike.
#include "Console/Text/TextScreen.h"

#include <Library/EventLib.h>
#include <Protocol/SimpleTextInput.h>

#include <algorithm>
#include <utility>

namespace Console {
namespace {

TextScreen& ScreenOf(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* This) {
  return *static_cast<TextScreen*>(This);
}

bool IsUnderstoodControl(CHAR16 Character) {
  return Character == CHAR_BACKSPACE || Character == CHAR_LINEFEED || Character == CHAR_CARRIAGE_RETURN ||
         Character == NARROW_CHAR || Character == WIDE_CHAR;
}

// Other control characters must not reach a terminal, which would obey them; half a surrogate pair has no encoding.
bool IsPrintable(CHAR16 Character) {
  return (Character >= u' ' && Character < 0x7F) || (Character >= 0xA0 && Character < 0xD800) || Character >= 0xE000;
}

}  // namespace

class TextScreen::Update {
 public:
  explicit Update(TextScreen& Screen) : Screen{Screen} { Screen.BeginUpdate(); }
  ~Update() { Screen.EndUpdate(); }

 private:
  TplGuard Guard{TPL_NOTIFY};
  TextScreen& Screen;
};

TextScreen::TextScreen(std::span<const TEXT_SIZE> Modes)
    : EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL{
          .Reset =
              [](auto* This, BOOLEAN) {
                ScreenOf(This).Colour(DEFAULT_ATTRIBUTE);
                return ScreenOf(This).Select(0);
              },
          .OutputString = [](auto* This, auto... Rest) { return ScreenOf(This).Write(Rest...); },
          .TestString = [](auto* This, auto... Rest) { return ScreenOf(This).Test(Rest...); },
          .QueryMode = [](auto* This, auto... Rest) { return ScreenOf(This).Query(Rest...); },
          .SetMode = [](auto* This, auto... Rest) { return ScreenOf(This).Select(Rest...); },
          .SetAttribute = [](auto* This, auto... Rest) { return ScreenOf(This).Colour(Rest...); },
          .ClearScreen = [](auto* This) { return ScreenOf(This).Clear(); },
          .SetCursorPosition = [](auto* This, auto... Rest) { return ScreenOf(This).Place(Rest...); },
          .EnableCursor = [](auto* This, BOOLEAN Visible) { return ScreenOf(This).ShowCursor(Visible != 0); },
          .Mode = &State},
      Modes{Modes},
      State{.MaxMode = static_cast<INT32>(Modes.size()),
            .Mode = 0,
            .Attribute = DEFAULT_ATTRIBUTE,
            .CursorColumn = 0,
            .CursorRow = 0,
            .CursorVisible = true} {}

EFI_STATUS TextScreen::Write(const CHAR16* String) {
  const Update Change{*this};
  bool AllKnown = true;
  for (; *String != CHAR_NULL; ++String) {
    AllKnown &= Interpret(*String);
  }
  return AllKnown ? EFI_SUCCESS : EFI_WARN_UNKNOWN_GLYPH;
}

bool TextScreen::Interpret(CHAR16 Character) {
  switch (Character) {
    case NARROW_CHAR: State.Attribute &= ~EFI_WIDE_ATTRIBUTE; return true;
    case WIDE_CHAR: State.Attribute |= EFI_WIDE_ATTRIBUTE; return true;
    case CHAR_BACKSPACE: State.CursorColumn = std::max(State.CursorColumn - (Full ? 0 : 1), 0); break;
    case CHAR_CARRIAGE_RETURN: State.CursorColumn = 0; break;
    case CHAR_LINEFEED:
      if (NextRow()) {
        LineFed();
      }
      break;
    default: return IsPrintable(Character) && Print(Character);
  }
  Full = false;
  return true;
}

bool TextScreen::Print(CHAR16 Character) {
  const auto [Columns, Rows] = Size();
  const INT32 Cells = (State.Attribute & EFI_WIDE_ATTRIBUTE) != 0 ? 2 : 1;
  if (Full || State.CursorColumn + Cells > Columns) {
    State.CursorColumn = 0;
    NextRow();
  }
  const bool Known = Draw(Character, Cells);

  State.CursorColumn += Cells;
  Full = State.CursorColumn == Columns && State.CursorRow == Rows - 1;
  if (Full) {
    State.CursorColumn = Columns - 1;
  } else if (State.CursorColumn == Columns) {
    State.CursorColumn = 0;
    ++State.CursorRow;
  }
  return Known;
}

// False when the screen had to scroll instead.
bool TextScreen::NextRow() {
  if (State.CursorRow == Size().Rows - 1) {
    ScrollUp();
    return false;
  }
  ++State.CursorRow;
  return true;
}

EFI_STATUS TextScreen::Test(const CHAR16* String) const {
  for (; *String != CHAR_NULL; ++String) {
    if (!IsUnderstoodControl(*String) && !(IsPrintable(*String) && HasGlyph(*String))) {
      return EFI_UNSUPPORTED;
    }
  }
  return EFI_SUCCESS;
}

EFI_STATUS TextScreen::Query(UINTN Number, UINTN* Columns, UINTN* Rows) const {
  if (Number >= Modes.size()) {
    return EFI_UNSUPPORTED;
  }
  *Columns = Modes[Number].Columns;
  *Rows = Modes[Number].Rows;
  return EFI_SUCCESS;
}

EFI_STATUS TextScreen::Select(UINTN Number) {
  if (Number >= Modes.size()) {
    return EFI_UNSUPPORTED;
  }
  State.Mode = static_cast<INT32>(Number);
  return Clear();
}

EFI_STATUS TextScreen::Colour(UINTN Attribute) {
  if (Attribute > MAX_UINT8) {
    return EFI_UNSUPPORTED;
  }
  State.Attribute = static_cast<INT32>(Attribute);
  return EFI_SUCCESS;
}

EFI_STATUS TextScreen::Clear() {
  const Update Change{*this};
  State.CursorColumn = 0;
  State.CursorRow = 0;
  Full = false;
  Erase();
  return EFI_SUCCESS;
}

EFI_STATUS TextScreen::Place(UINTN Column, UINTN Row) {
  if (std::cmp_greater_equal(Column, Size().Columns) || std::cmp_greater_equal(Row, Size().Rows)) {
    return EFI_UNSUPPORTED;
  }
  Full = false;
  if (std::cmp_not_equal(Column, State.CursorColumn) || std::cmp_not_equal(Row, State.CursorRow)) {
    const Update Change{*this};
    State.CursorColumn = static_cast<INT32>(Column);
    State.CursorRow = static_cast<INT32>(Row);
  }
  return EFI_SUCCESS;
}

EFI_STATUS TextScreen::ShowCursor(bool Visible) {
  if (Visible != (State.CursorVisible != 0)) {
    const Update Change{*this};
    State.CursorVisible = Visible;
  }
  return EFI_SUCCESS;
}

}  // namespace Console
