// The escapes of a terminal's screen.
#include "Console/Serial/TerminalScreen.h"

#include <Library/PrintLib.h>

#include <algorithm>
#include <utility>

#include "Console/Text/Utf8.h"

namespace Console {
namespace {

// ANSI counts red first, UEFI blue.
constexpr UINT8 ANSI_COLOUR[] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr UINTN ANSI_FOREGROUND = 30;
constexpr UINTN ANSI_BACKGROUND = 40;
constexpr UINTN ANSI_BRIGHT_FOREGROUND = 90;

constexpr std::pair<CHAR16, CHAR8> ASCII_STAND_INS[] = {
    {BOXDRAW_HORIZONTAL, '-'},
    {u'━', '-'},
    {u'═', '='},
    {BOXDRAW_VERTICAL, '|'},
    {u'┃', '|'},
    {u'║', '|'},
    {GEOMETRICSHAPE_UP_TRIANGLE, '^'},
    {GEOMETRICSHAPE_RIGHT_TRIANGLE, '>'},
    {GEOMETRICSHAPE_DOWN_TRIANGLE, 'v'},
    {u'◄', '<'},
    {ARROW_LEFT, '<'},
    {ARROW_UP, '^'},
    {ARROW_RIGHT, '>'},
    {ARROW_DOWN, 'v'},
};

// Lines are drawn with '-' and '|', and every corner or junction of lines is a '+'.
std::optional<CHAR8> AsciiOf(CHAR16 Character) {
  if (Character < 0x80) {
    return static_cast<CHAR8>(Character);
  }
  if (const auto* Found = std::ranges::find(ASCII_STAND_INS, Character, &std::pair<CHAR16, CHAR8>::first);
      Found != std::end(ASCII_STAND_INS)) {
    return Found->second;
  }
  if (Character >= u'─' && Character <= u'╿') {
    return '+';
  }
  return std::nullopt;
}

}  // namespace

// Nothing is known of the terminal's contents until it has been erased once.
void TerminalScreen::BeginUpdate() {
  if (!std::exchange(InUse, true)) {
    Erase();
  }
}

void TerminalScreen::EndUpdate() {
  if (Mode->CursorVisible != 0) {
    SendPosition();
  }
  SendCursor(Mode->CursorVisible != 0);
  Flush();
}

void TerminalScreen::Release() {
  if (InUse) {
    SendEscape("0m");
    Colours.reset();
    SendPosition();
    SendCursor(true);
    Flush();
  }
}

bool TerminalScreen::HasGlyph(CHAR16 Character) const {
  return !AsciiOnly || AsciiOf(Character).has_value();
}

bool TerminalScreen::Draw(CHAR16 Character, INT32 Cells) {
  SendColours(Mode->Attribute);
  SendPosition();
  const bool Known = SendCharacter(Character);
  BlankIn.reset();
  // The terminal has its own idea of how wide a wide character is.
  Position = Cells == 1 ? std::optional{POSITION{Mode->CursorColumn + 1, Mode->CursorRow}} : std::nullopt;
  return Known;
}

// A terminal that shows only ASCII gets a stand-in, or a question mark where there is none.
bool TerminalScreen::SendCharacter(CHAR16 Character) {
  if (!AsciiOnly) {
    Send(ToUtf8(Character).View());
    return true;
  }
  const std::optional<CHAR8> Ascii = AsciiOf(Character);
  const CHAR8 Shown = Ascii.value_or('?');
  Send({&Shown, 1});
  return Ascii.has_value();
}

void TerminalScreen::Erase() {
  if (BlankIn != BackgroundOf(Mode->Attribute)) {
    BlankIn = BackgroundOf(Mode->Attribute);
    SendColours(Mode->Attribute);
    SendEscape("2J");
  }
}

// The window may be taller than our screen, so scrolling is confined to our rows for the moment.
void TerminalScreen::ScrollUp() {
  SendColours(Mode->Attribute);
  SendEscape("1;%dr", Size().Rows);
  SendEscape("%d;1H", Size().Rows);
  Send("\r\n");
  SendEscape("r");
  Position.reset();
  BlankIn.reset();
}

// Running text keeps its line ends, so that a log of the port stays readable.
void TerminalScreen::LineFed() {
  if (Position && Position->Row + 1 == Mode->CursorRow) {
    Send(Position->Column == 0 ? "\n" : "\r\n");
    Position = {0, Mode->CursorRow};
  }
}

// Even the default attribute is sent as colours, since the terminal's own may be dark on light.
void TerminalScreen::SendColours(INT32 Attribute) {
  Attribute &= ~EFI_WIDE_ATTRIBUTE;
  if (std::exchange(Colours, Attribute) == Attribute) {
    return;
  }
  const UINTN Foreground = ForegroundOf(Attribute);
  const UINTN Base = (Foreground & EFI_BRIGHT) != 0 ? ANSI_BRIGHT_FOREGROUND : ANSI_FOREGROUND;
  SendEscape("0;%d;%dm", Base + ANSI_COLOUR[Foreground & ~EFI_BRIGHT],
             ANSI_BACKGROUND + ANSI_COLOUR[BackgroundOf(Attribute)]);
}

void TerminalScreen::SendPosition() {
  const POSITION Wanted{Mode->CursorColumn, Mode->CursorRow};
  if (Position == Wanted) {
    return;
  }
  if (Position && Position->Row == Wanted.Row && Wanted.Column == 0) {
    Send("\r");
  } else {
    SendEscape("%d;%dH", Wanted.Row + 1, Wanted.Column + 1);
  }
  Position = Wanted;
}

void TerminalScreen::SendCursor(bool Visible) {
  if (std::exchange(CursorShown, Visible) != Visible) {
    SendEscape(Visible ? "?25h" : "?25l");
  }
}

void TerminalScreen::SendEscape(const CHAR8* Format, UINTN First, UINTN Second) {
  CHAR8 Text[16];
  Send("\x1B[");
  Send({Text, AsciiFormat(Text, sizeof(Text), Format, First, Second)});
}

void TerminalScreen::Send(std::string_view Text) {
  for (const CHAR8 Byte : Text) {
    if (PendingCount == Pending.size()) {
      Flush();
    }
    Pending[PendingCount++] = Byte;
  }
}

// What a stalled line does not take is lost; the other consoles must go on.
void TerminalScreen::Flush() {
  if (UINTN Count = std::exchange(PendingCount, 0); Count != 0) {
    Serial->Write(Serial, &Count, Pending.data());
  }
}

}  // namespace Console
