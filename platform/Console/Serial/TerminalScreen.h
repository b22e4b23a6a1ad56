// A text screen on a terminal, written in ANSI escapes and, where the terminal takes it, UTF-8.
#pragma once

#include <Protocol/SerialIo.h>

#include <optional>
#include <string_view>

#include "Console/Serial/TerminalType.h"
#include "Console/Text/TextScreen.h"

namespace Console {

// It remembers what is in force at the far end, and sends a colour or position only when the next character needs it.
class TerminalScreen final : public TextScreen {
 public:
  explicit TerminalScreen(EFI_SERIAL_IO_PROTOCOL* Serial) : Serial{Serial} {}

  void SetType(TerminalType Type) { AsciiOnly = ShowsOnlyAscii(Type); }

  // Gives the terminal its own colours and its cursor back, for whoever uses it next.
  void Release();

 private:
  struct POSITION {
    INT32 Column;
    INT32 Row;

    bool operator==(const POSITION&) const = default;
  };

  void BeginUpdate() override;
  void EndUpdate() override;
  [[nodiscard]] bool HasGlyph(CHAR16 Character) const override;
  bool Draw(CHAR16 Character, INT32 Cells) override;
  void Erase() override;
  void ScrollUp() override;
  void LineFed() override;

  bool SendCharacter(CHAR16 Character);
  void SendColours(INT32 Attribute);
  void SendPosition();
  void SendCursor(bool Visible);
  void SendEscape(const CHAR8* Format, UINTN First = 0, UINTN Second = 0);
  void Send(std::string_view Text);
  void Flush();

  EFI_SERIAL_IO_PROTOCOL* Serial;
  bool AsciiOnly = false;
  std::array<CHAR8, 128> Pending{};
  UINTN PendingCount = 0;

  bool InUse = false;
  bool CursorShown = true;
  std::optional<POSITION> Position;
  std::optional<INT32> Colours;
  std::optional<UINTN> BlankIn;  // the background of a screen that holds nothing else
};

}  // namespace Console
