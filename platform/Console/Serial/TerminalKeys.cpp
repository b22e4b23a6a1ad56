// Reads a key as a whole, so that one call finds a key that was typed ahead, even if it is a lone Esc.
#include "Console/Serial/TerminalKeys.h"

namespace Console {
namespace {

constexpr UINT8 ESCAPE = 0x1B;
constexpr UINT8 DELETE = 0x7F;

// The bytes of one key follow each other more closely than this.
constexpr UINTN SEQUENCE_GAP_MILLISECONDS = 100;

struct SEQUENCE {
  UINT8 Mark;
  UINT16 ScanCode;
};

// "ESC [ A" and "ESC O A"
constexpr SEQUENCE BY_LETTER[] = {
    {'A', SCAN_UP},  {'B', SCAN_DOWN}, {'C', SCAN_RIGHT}, {'D', SCAN_LEFT}, {'H', SCAN_HOME},
    {'F', SCAN_END}, {'P', SCAN_F1},   {'Q', SCAN_F2},    {'R', SCAN_F3},   {'S', SCAN_F4},
};

// "ESC [ 5 ~"
constexpr SEQUENCE BY_NUMBER[] = {
    {1, SCAN_HOME},      {2, SCAN_INSERT}, {3, SCAN_DELETE}, {4, SCAN_END},  {5, SCAN_PAGE_UP},
    {6, SCAN_PAGE_DOWN}, {7, SCAN_HOME},   {8, SCAN_END},    {11, SCAN_F1},  {12, SCAN_F2},
    {13, SCAN_F3},       {14, SCAN_F4},    {15, SCAN_F5},    {17, SCAN_F6},  {18, SCAN_F7},
    {19, SCAN_F8},       {20, SCAN_F9},    {21, SCAN_F10},   {23, SCAN_F11}, {24, SCAN_F12},
};

// "ESC 1", from the terminals that have no room for longer sequences
constexpr SEQUENCE BY_CHARACTER[] = {
    {'1', SCAN_F1},     {'2', SCAN_F2},      {'3', SCAN_F3},        {'4', SCAN_F4},  {'5', SCAN_F5},
    {'6', SCAN_F6},     {'7', SCAN_F7},      {'8', SCAN_F8},        {'9', SCAN_F9},  {'0', SCAN_F10},
    {'!', SCAN_F11},    {'@', SCAN_F12},     {'h', SCAN_HOME},      {'k', SCAN_END}, {'+', SCAN_INSERT},
    {'-', SCAN_DELETE}, {'?', SCAN_PAGE_UP}, {'/', SCAN_PAGE_DOWN},
};

EFI_INPUT_KEY KeyOf(std::span<const SEQUENCE> Table, UINTN Mark) {
  const auto Found = std::ranges::find(Table, Mark, &SEQUENCE::Mark);
  return {Found != Table.end() ? Found->ScanCode : SCAN_NULL, CHAR_NULL};
}

}  // namespace

std::optional<EFI_KEY_DATA> TerminalKeys::Receive() {
  while (const std::optional<UINT8> First = TakeByte()) {
    if (const EFI_INPUT_KEY Key = KeyStartingWith(*First); Key != EFI_INPUT_KEY{}) {
      return EFI_KEY_DATA{Key, {}};
    }
  }
  return std::nullopt;
}

EFI_INPUT_KEY TerminalKeys::KeyStartingWith(UINT8 First) {
  const bool FollowsReturn = std::exchange(AfterReturn, First == CHAR_CARRIAGE_RETURN);
  switch (First) {
    case ESCAPE: return KeyAfterEscape();
    case DELETE: return {SCAN_NULL, CHAR_BACKSPACE};
    case CHAR_LINEFEED:
      // Enter comes as CR from a terminal, as LF from a pipe and as both from some network clients.
      return {SCAN_NULL, FollowsReturn ? CHAR_NULL : CHAR_CARRIAGE_RETURN};
    default: return First < 0x80 ? EFI_INPUT_KEY{SCAN_NULL, First} : KeyOfUtf8(First);
  }
}

EFI_INPUT_KEY TerminalKeys::KeyAfterEscape() {
  const std::optional<UINT8> Next = AwaitByte();
  if (Next && (*Next == '[' || *Next == 'O')) {
    return KeyOfSequence();
  }
  if (Next && PlusKeys) {
    if (const EFI_INPUT_KEY Key = KeyOf(BY_CHARACTER, *Next); Key != EFI_INPUT_KEY{}) {
      return Key;
    }
  }
  PutBack = Next;
  return {SCAN_ESC, CHAR_NULL};
}

// Parameters after the first name modifiers, and are passed over.
EFI_INPUT_KEY TerminalKeys::KeyOfSequence() {
  UINTN Number = 0;
  bool InFirstParameter = true;
  while (const std::optional<UINT8> Byte = AwaitByte()) {
    if (*Byte < ' ' || *Byte > '~') {
      PutBack = Byte;
      break;
    }
    if (*Byte >= '@') {
      return *Byte == '~' ? KeyOf(BY_NUMBER, Number) : KeyOf(BY_LETTER, *Byte);
    }
    InFirstParameter &= *Byte >= '0' && *Byte <= '9';
    if (InFirstParameter) {
      Number = std::min<UINTN>(Number * 10 + (*Byte - '0'), MAX_UINT8);
    }
  }
  return {};
}

EFI_INPUT_KEY TerminalKeys::KeyOfUtf8(UINT8 Lead) {
  const int Length = std::countl_one(Lead);
  UINT32 Character = Lead & (0x7F >> Length);
  for (int Index = 1; Index < Length; ++Index) {
    const std::optional<UINT8> Byte = AwaitByte();
    if (!Byte || std::countl_one(*Byte) != 1) {
      PutBack = Byte;
      return {};
    }
    Character = Character << 6 | (*Byte & 0x3F);
  }
  const bool Fits = (Length == 2 || Length == 3) && Character >= 0x80;
  return {SCAN_NULL, Fits ? static_cast<CHAR16>(Character) : CHAR_NULL};
}

std::optional<UINT8> TerminalKeys::TakeByte() {
  if (PutBack) {
    return std::exchange(PutBack, std::nullopt);
  }
  UINT32 Controls = 0;
  UINT8 Byte = 0;
  UINTN Size = sizeof(Byte);
  if (EFI_ERROR(Serial->GetControl(Serial, &Controls)) || (Controls & EFI_SERIAL_INPUT_BUFFER_EMPTY) != 0 ||
      EFI_ERROR(Serial->Read(Serial, &Size, &Byte))) {
    return std::nullopt;
  }
  return Byte;
}

std::optional<UINT8> TerminalKeys::AwaitByte() {
  std::optional<UINT8> Byte = TakeByte();
  for (UINTN Waited = 0; !Byte && Waited < SEQUENCE_GAP_MILLISECONDS; ++Waited) {
    gBS->Stall(1000);
    Byte = TakeByte();
  }
  return Byte;
}

}  // namespace Console
