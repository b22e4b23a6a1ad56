// The scripted console, on the same screen and key logic as the real devices.
#include "Support/ScriptedConsole.h"

#include <Library/ProtocolLib.h>

#include "Console/Text/Utf8.h"
#include "Host/Machine.h"
#include "Support/Assertions.h"
#include "Support/HostCore.h"

namespace {

// Code that reads this often without ever sleeping is waiting for a key all the same.
constexpr UINTN BUSY_WAIT_READS = 10'000;

UINT32 mConsoleCount;

std::string Utf8(CHAR16 Character) {
  const Console::UTF8 Encoded = Console::ToUtf8(Character);
  return std::string{Character != CHAR_NULL ? Encoded.View() : ""};
}

}  // namespace

MemoryDisplay::MemoryDisplay(std::vector<Console::RESOLUTION> Modes)
    : Resolutions{std::move(Modes)},
      Pixels(std::ranges::max(Resolutions, {}, &Console::RESOLUTION::PixelCount).PixelCount()) {
  Open(Pixels.data(), Resolutions);
}

void MemoryDisplay::Program(Console::RESOLUTION /*Resolution*/) {
  ClearMem(Pixels.data(), Pixels.size() * sizeof(Console::PIXEL));
}

ScriptedConsole::ScriptedConsole(SCRIPTED_CONSOLE_OPTIONS Options)
    : SCRIPTED_CONSOLE_OPTIONS{std::move(Options)},
      TextScreen{TextModes},
      Path{DevicePathAppendNodes(nullptr, HARDWARE_VENDOR_DEVICE_PATH{.Guid = {++mConsoleCount, 0xC0, 0x50, {}}})},
      Cells(static_cast<UINTN>(Size().Columns) * Size().Rows, {u' ', Console::DEFAULT_ATTRIBUTE}) {
  EXPECT_SUCCESS(CreateEvents());
  if (!GraphicsModes.empty()) {
    Display.emplace(GraphicsModes);
  }
  if (AsSystemConsole) {
    Install();
    BecomeSystemConsole();
  }
}

ScriptedConsole::~ScriptedConsole() {
  EXPECT_EQ(Script.size(), 0U) << "steps of the script were never played; the screen:\n" << Text();
}

void ScriptedConsole::Install() {
  EXPECT_SUCCESS(InstallProtocols<EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL>(Handle, this, Basic(), Extended(), Path.get()));
  if (Display) {
    EXPECT_SUCCESS(InstallProtocols<EFI_GRAPHICS_OUTPUT_PROTOCOL>(Handle, &*Display));
  }
}

void ScriptedConsole::BecomeSystemConsole() {
  gST->ConsoleInHandle = gST->ConsoleOutHandle = gST->StandardErrorHandle = Handle;
  gST->ConIn = Basic();
  gST->ConOut = gST->StdErr = this;
  TableChecksumUpdate(gST->Hdr);
}

ScriptedConsole& ScriptedConsole::Press(EFI_INPUT_KEY Key, UINT32 ShiftState) {
  return Check([this, Key, ShiftState] { Pressed.push_back({Key, {ShiftState, 0}}); });
}

ScriptedConsole& ScriptedConsole::Press(std::initializer_list<EFI_INPUT_KEY> Keys) {
  for (const EFI_INPUT_KEY Key : Keys) {
    Press(Key);
  }
  return *this;
}

ScriptedConsole& ScriptedConsole::Type(std::u16string_view Text) {
  for (const CHAR16 Character : Text) {
    Press(CharKey(Character));
  }
  return *this;
}

ScriptedConsole& ScriptedConsole::Check(std::function<void()> Action) {
  Script.emplace_back([this, Action = std::move(Action)] {
    std::deque<Step> Rest = std::exchange(Script, {});
    Action();
    std::ranges::move(Rest, std::back_inserter(Script));
    return true;
  });
  return *this;
}

ScriptedConsole& ScriptedConsole::ExpectText(std::string Wanted) {
  return Check([this, Wanted = std::move(Wanted)] {
    EXPECT_TRUE(Shows(Wanted)) << Wanted << " is not on\n" << Text();
  });
}

ScriptedConsole& ScriptedConsole::ExpectNoText(std::string Unwanted) {
  return Check([this, Unwanted = std::move(Unwanted)] {
    EXPECT_FALSE(Shows(Unwanted)) << Unwanted << " is on\n" << Text();
  });
}

ScriptedConsole& ScriptedConsole::Pause(UINT64 Duration) {
  return Check(
      [this, Duration] { Script.emplace_back([End = VirtualTime() + Duration] { return VirtualTime() >= End; }); });
}

void ScriptedConsole::Forget() {
  Script.clear();
  Pressed.clear();
}

void ScriptedConsole::TypeAhead(EFI_INPUT_KEY Key, UINT32 ShiftState) {
  Pressed.push_back({Key, {ShiftState, 0}});
  Poll();
}

bool ScriptedConsole::Run(const std::function<void()>& Code) {
  gOnIdle = [this] {
    FruitlessReads = 0;
    if (std::exchange(IsAwaited, false)) {
      Advance();
    }
  };
  const EFI_TPL Level = CurrentTplGet();
  const bool Stopped = Host::RunUntilStop(Code);
  gOnIdle = nullptr;
  gBS->RaiseTPL(TPL_HIGH_LEVEL);
  gBS->RestoreTPL(Level);
  return !Stopped;
}

// Plays steps until one presses a key or wants time to pass.
void ScriptedConsole::Advance() {
  while (Pressed.empty() && !HasKey()) {
    if (Script.empty()) {
      Host::Stop();
    }
    Step Next = std::move(Script.front());
    Script.pop_front();
    if (!Next()) {
      Script.push_front(std::move(Next));
      return;
    }
  }
}

std::optional<EFI_KEY_DATA> ScriptedConsole::Receive() {
  if (Pressed.empty() && ++FruitlessReads == BUSY_WAIT_READS) {
    FruitlessReads = 0;
    Advance();
  }
  if (Pressed.empty()) {
    return std::nullopt;
  }
  const EFI_KEY_DATA Stroke = Pressed.front();
  Pressed.pop_front();
  IsAwaited = false;
  return Stroke;
}

bool ScriptedConsole::Draw(CHAR16 Character, INT32 Width) {
  const auto First = Cells.begin() + static_cast<INTN>(Mode->CursorRow) * Size().Columns + Mode->CursorColumn;
  std::fill_n(First, Width, CELL{CHAR_NULL, static_cast<UINT8>(Mode->Attribute)});
  First->Character = Character;
  Transcript += Utf8(Character);
  return true;
}

void ScriptedConsole::Erase() {
  Cells.assign(static_cast<UINTN>(Size().Columns) * Size().Rows, {u' ', static_cast<UINT8>(Mode->Attribute)});
  ++EraseCount;
}

void ScriptedConsole::ScrollUp() {
  Cells.erase(Cells.begin(), Cells.begin() + Size().Columns);
  Cells.insert(Cells.end(), Size().Columns, {u' ', static_cast<UINT8>(Mode->Attribute)});
  Transcript += '\n';
}

std::string ScriptedConsole::RowFrom(UINTN Column, UINTN Row) const {
  std::string Result;
  for (; std::cmp_less(Column, Size().Columns); ++Column) {
    Result += Utf8(At(Column, Row).Character);
  }
  return Result;
}

std::string ScriptedConsole::Row(UINTN Number) const {
  const std::string Whole = RowFrom(0, Number);
  return Whole.substr(0, Whole.find_last_not_of(' ') + 1);
}

std::string ScriptedConsole::Text() const {
  std::string Result;
  for (INT32 Number = 0; Number < Size().Rows; ++Number) {
    Result += Row(Number) + '\n';
  }
  return Result;
}

std::optional<ScriptedConsole::PLACE> ScriptedConsole::Find(std::string_view Wanted) const {
  for (UINTN Row = 0; std::cmp_less(Row, Size().Rows); ++Row) {
    const UINTN Offset = RowFrom(0, Row).find(Wanted);
    if (Offset == std::string::npos) {
      continue;
    }
    UINTN Column = 0;
    for (UINTN Passed = 0; Passed < Offset || At(Column, Row).Character == CHAR_NULL; ++Column) {
      Passed += Utf8(At(Column, Row).Character).size();
    }
    return PLACE{Column, Row};
  }
  return std::nullopt;
}

int ScriptedConsole::AttributeOf(std::string_view Wanted) const {
  const std::optional<PLACE> Place = Find(Wanted);
  return Place ? At(Place->Column, Place->Row).Attribute : -1;
}
