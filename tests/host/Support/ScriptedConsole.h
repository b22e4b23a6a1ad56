// A console with a user who follows a script. A program that uses it depends on the libraries Core and Console.
//
//   ScriptedConsole Console;
//   Console.Press({KEY_DOWN, KEY_ENTER}).ExpectText("Boot Manager").Check([&] { ... }).Press(KEY_ESC);
//   Console.Run([] { ShowFrontPage(); });
//
// The script advances only while the firmware waits for a key, by one key each time. When the firmware waits and the
// script is over, Run ends there. A script that is not played to its end fails the test.
#pragma once

#include <Library/DevicePathLib.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "Console/Graphics/FrameBuffer.h"
#include "Console/Text/KeySource.h"
#include "Console/Text/TextScreen.h"

constexpr EFI_INPUT_KEY ScanKey(UINT16 ScanCode) {
  return {ScanCode, CHAR_NULL};
}
constexpr EFI_INPUT_KEY CharKey(CHAR16 Character) {
  return {SCAN_NULL, Character};
}

inline constexpr EFI_INPUT_KEY KEY_UP = ScanKey(SCAN_UP);
inline constexpr EFI_INPUT_KEY KEY_DOWN = ScanKey(SCAN_DOWN);
inline constexpr EFI_INPUT_KEY KEY_LEFT = ScanKey(SCAN_LEFT);
inline constexpr EFI_INPUT_KEY KEY_RIGHT = ScanKey(SCAN_RIGHT);
inline constexpr EFI_INPUT_KEY KEY_PAGE_UP = ScanKey(SCAN_PAGE_UP);
inline constexpr EFI_INPUT_KEY KEY_PAGE_DOWN = ScanKey(SCAN_PAGE_DOWN);
inline constexpr EFI_INPUT_KEY KEY_F9 = ScanKey(SCAN_F9);
inline constexpr EFI_INPUT_KEY KEY_F10 = ScanKey(SCAN_F10);
inline constexpr EFI_INPUT_KEY KEY_ESC = ScanKey(SCAN_ESC);
inline constexpr EFI_INPUT_KEY KEY_ENTER = CharKey(CHAR_CARRIAGE_RETURN);
inline constexpr EFI_INPUT_KEY KEY_BACKSPACE = CharKey(CHAR_BACKSPACE);
inline constexpr EFI_INPUT_KEY KEY_SPACE = CharKey(u' ');

// A graphics output in ordinary memory, which starts in the first of its modes.
class MemoryDisplay final : public Console::FrameBuffer {
 public:
  explicit MemoryDisplay(std::vector<Console::RESOLUTION> Resolutions = {{800, 600}});

  [[nodiscard]] Console::PIXEL At(UINTN X, UINTN Y) const { return Pixels.at(Y * Mode->Info->PixelsPerScanLine + X); }

 private:
  void Program(Console::RESOLUTION Resolution) override;

  std::vector<Console::RESOLUTION> Resolutions;
  std::vector<Console::PIXEL> Pixels;
};

struct SCRIPTED_CONSOLE_OPTIONS {
  std::vector<Console::TEXT_SIZE> TextModes = {Console::STANDARD_TEXT_SIZE};
  // With any, the handle also carries a graphics output. Text is not drawn on it.
  std::vector<Console::RESOLUTION> GraphicsModes = {};
  // Otherwise the test calls Install, and BecomeSystemConsole if it wishes.
  bool AsSystemConsole = true;
};

// The options come first among the bases, because the screen refers to their modes.
class ScriptedConsole final : SCRIPTED_CONSOLE_OPTIONS, public Console::TextScreen, public Console::KeySource {
 public:
  struct CELL {
    CHAR16 Character;  // null in the second cell of a wide character
    UINT8 Attribute;
  };

  struct PLACE {
    UINTN Column;
    UINTN Row;
  };

  explicit ScriptedConsole(SCRIPTED_CONSOLE_OPTIONS Options = {});
  ~ScriptedConsole();

  // Makes the handle, with all the protocols and Path.
  void Install();
  void BecomeSystemConsole();

  // The script

  ScriptedConsole& Press(EFI_INPUT_KEY Key, UINT32 ShiftState = 0);
  ScriptedConsole& Press(std::initializer_list<EFI_INPUT_KEY> Keys);
  ScriptedConsole& Type(std::u16string_view Text);
  // The action may add steps, which are played before the rest of the script.
  ScriptedConsole& Check(std::function<void()> Action);
  ScriptedConsole& ExpectText(std::string Text);
  ScriptedConsole& ExpectNoText(std::string Text);
  // Lets that much virtual time pass without a key, in the timers' units.
  ScriptedConsole& Pause(UINT64 Duration);

  // Drops the steps and keys that were not played, for code that ended before its script.
  void Forget();

  // Outside the script: the key is there at once, for code that looks without waiting, and is notified.
  void TypeAhead(EFI_INPUT_KEY Key, UINT32 ShiftState = 0);

  // True when the code returned, false when it was stopped.
  bool Run(const std::function<void()>& Code);

  // The screen. Text is UTF-8, and rows lack their trailing blanks.

  [[nodiscard]] std::string Row(UINTN Number) const;
  [[nodiscard]] std::string Text() const;
  [[nodiscard]] bool Shows(std::string_view Wanted) const { return Find(Wanted).has_value(); }
  [[nodiscard]] std::optional<PLACE> Find(std::string_view Wanted) const;
  [[nodiscard]] CELL At(UINTN Column, UINTN Row) const { return Cells.at(Row * Size().Columns + Column); }
  // That of the first cell of the text; -1 when it is not shown.
  [[nodiscard]] int AttributeOf(std::string_view Wanted) const;

  std::string Transcript;  // all that was ever written, with "\n" for each line feed
  UINTN EraseCount = 0;
  EFI_HANDLE Handle = nullptr;
  DevicePathPtr Path;  // a vendor node that no other scripted console has
  std::optional<MemoryDisplay> Display;

 private:
  // False while the step wants to be played again.
  using Step = std::function<bool()>;

  bool Draw(CHAR16 Character, INT32 Width) override;
  void Erase() override;
  void ScrollUp() override;
  void LineFed() override { Transcript += '\n'; }
  std::optional<EFI_KEY_DATA> Receive() override;
  void Awaited() override { IsAwaited = true; }

  void Advance();
  [[nodiscard]] std::string RowFrom(UINTN Column, UINTN Row) const;

  std::vector<CELL> Cells;
  std::deque<Step> Script;
  std::deque<EFI_KEY_DATA> Pressed;
  bool IsAwaited = false;
  UINTN FruitlessReads = 0;
};
