// The keyboard's layout and its modifier state.
#include "Console/Keyboard/ScanCodes.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace Console {
namespace {

// Turns the keyboard's byte stream into key strokes, one byte per call of Feed. Prefix bytes are
// only remembered; the code byte that ends a sequence goes to Track, which updates modifiers and
// locks, and on a press then to StrokeOf, which looks the key up in the tables. Prefixes,
// modifiers and locks persist between calls, so bytes must be fed in the order they arrive and
// none left out.
constexpr UINT8 PREFIX_EXTENDED = 0xE0;
constexpr UINT8 PREFIX_PAUSE = 0xE1;
constexpr UINT8 PREFIX_RELEASE = 0xF0;
// Pause sends E1 14 77 E1 F0 14 F0 77. Unless the seven bytes after the first were skipped, 14 and
// 77 would count as left control and num lock.
constexpr UINT8 PAUSE_TAIL_LENGTH = 7;

// In the tables a code that follows the extended prefix has that prefix as its high byte.
constexpr UINT16 EXTENDED = PREFIX_EXTENDED << 8;

// One index serves all three members. Rows with fewer than 13 keys have their codes padded with
// zeros, so the length of Plain tells how many are real.
struct KEY_ROW {
  std::string_view Plain;
  std::string_view Shifted;
  UINT8 Codes[13];
};

constexpr KEY_ROW KEY_ROWS[] = {
    {"`1234567890-=", "~!@#$%^&*()_+", {0x0E, 0x16, 0x1E, 0x26, 0x25, 0x2E, 0x36, 0x3D, 0x3E, 0x46, 0x45, 0x4E, 0x55}},
    {"qwertyuiop[]\\", "QWERTYUIOP{}|", {0x15, 0x1D, 0x24, 0x2D, 0x2C, 0x35, 0x3C, 0x43, 0x44, 0x4D, 0x54, 0x5B, 0x5D}},
    {"asdfghjkl;'", "ASDFGHJKL:\"", {0x1C, 0x1B, 0x23, 0x2B, 0x34, 0x33, 0x3B, 0x42, 0x4B, 0x4C, 0x52}},
    {"zxcvbnm,./", "ZXCVBNM<>?", {0x1A, 0x22, 0x21, 0x2A, 0x32, 0x31, 0x3A, 0x41, 0x49, 0x4A}},
};

// A key of the numeric pad gives its character under num lock. The keys of the cursor block send the same codes,
// extended.
struct PAD_KEY {
  UINT16 Code;
  CHAR16 Character;
  UINT16 ScanCode;
};

// The 5 has no scan code, so without num lock it gives no stroke at all.
constexpr PAD_KEY PAD_KEYS[] = {
    {0x70, u'0', SCAN_INSERT}, {0x69, u'1', SCAN_END},     {0x72, u'2', SCAN_DOWN},   {0x7A, u'3', SCAN_PAGE_DOWN},
    {0x6B, u'4', SCAN_LEFT},   {0x73, u'5', SCAN_NULL},    {0x74, u'6', SCAN_RIGHT},  {0x6C, u'7', SCAN_HOME},
    {0x75, u'8', SCAN_UP},     {0x7D, u'9', SCAN_PAGE_UP}, {0x71, u'.', SCAN_DELETE},
};

struct MEANING {
  UINT16 Code;
  UINT16 Value;
};

// Pad keys that ignore num lock are here too. The pad's slash needs its prefix, since a bare 0x4A
// is the slash of the main block.
constexpr MEANING FIXED_CHARACTERS[] = {
    {0x29, u' '},
    {0x0D, CHAR_TAB},
    {0x66, CHAR_BACKSPACE},
    {0x5A, CHAR_CARRIAGE_RETURN},
    {0xE05A, CHAR_CARRIAGE_RETURN},
    {0xE04A, u'/'},
    {0x7C, u'*'},
    {0x7B, u'-'},
    {0x79, u'+'},
};

constexpr MEANING FUNCTION_KEYS[] = {
    {0x76, SCAN_ESC}, {0x05, SCAN_F1},  {0x06, SCAN_F2},  {0x04, SCAN_F3}, {0x0C, SCAN_F4},
    {0x03, SCAN_F5},  {0x0B, SCAN_F6},  {0x83, SCAN_F7},  {0x0A, SCAN_F8}, {0x01, SCAN_F9},
    {0x09, SCAN_F10}, {0x78, SCAN_F11}, {0x07, SCAN_F12},
};

constexpr MEANING MODIFIERS[] = {
    {0x12, EFI_LEFT_SHIFT_PRESSED},      {0x59, EFI_RIGHT_SHIFT_PRESSED},  {0x14, EFI_LEFT_CONTROL_PRESSED},
    {0xE014, EFI_RIGHT_CONTROL_PRESSED}, {0x11, EFI_LEFT_ALT_PRESSED},     {0xE011, EFI_RIGHT_ALT_PRESSED},
    {0xE01F, EFI_LEFT_LOGO_PRESSED},     {0xE027, EFI_RIGHT_LOGO_PRESSED}, {0xE02F, EFI_MENU_KEY_PRESSED},
    {0x84, EFI_SYS_REQ_PRESSED},
};

constexpr MEANING LOCKS[] = {{0x58, EFI_CAPS_LOCK_ACTIVE}, {0x77, EFI_NUM_LOCK_ACTIVE}, {0x7E, EFI_SCROLL_LOCK_ACTIVE}};

constexpr UINT32 EITHER_SHIFT = EFI_LEFT_SHIFT_PRESSED | EFI_RIGHT_SHIFT_PRESSED;

// 0 when the table lacks the code.
UINT16 MeaningOf(std::span<const MEANING> Table, UINT16 Code) {
  // A 0 needs no special case in callers: it changes no modifier or lock bits, and equals both
  // SCAN_NULL and CHAR_NULL.
  const auto Found = std::ranges::find(Table, Code, &MEANING::Code);
  return Found != Table.end() ? Found->Value : 0;
}

CHAR16 RowCharacter(UINT16 Code, bool Shift, bool CapsLock) {
  for (const KEY_ROW& Row : KEY_ROWS) {
    // A code that is not found gives 13, which no row's length exceeds. Code 0 would match the
    // padding, whose index is also not below the length.
    const UINTN Index = std::ranges::find(Row.Codes, Code) - Row.Codes;
    if (Index < Row.Plain.size()) {
      const bool IsLetter = Row.Plain[Index] >= 'a' && Row.Plain[Index] <= 'z';
      // Shift and caps lock cancel each other on letters: both together give 'a'. Caps lock leaves
      // '1' alone, and only shift makes it '!'.
      return (Shift != (CapsLock && IsLetter) ? Row.Shifted : Row.Plain)[Index];
    }
  }
  return CHAR_NULL;
}

EFI_INPUT_KEY OtherKey(UINT16 Code, bool Digits) {
  // Without the prefix, 0x75 and 0xE075 find the same entry. The comparison below tells them
  // apart: under num lock the first gives '8', while the second is still the up arrow.
  const PAD_KEY* Pad = std::ranges::find(PAD_KEYS, Code & ~EXTENDED, &PAD_KEY::Code);
  if (Pad == std::end(PAD_KEYS)) {
    return {MeaningOf(FUNCTION_KEYS, Code), MeaningOf(FIXED_CHARACTERS, Code)};
  }
  return Digits && Code == Pad->Code ? EFI_INPUT_KEY{SCAN_NULL, Pad->Character}
                                     : EFI_INPUT_KEY{Pad->ScanCode, CHAR_NULL};
}

}  // namespace

std::optional<EFI_KEY_DATA> ScanCodeDecoder::Feed(UINT8 Byte) {
  // This test comes first because the tail itself contains E1 and F0, which would otherwise be
  // taken for new prefixes.
  if (BytesToSkip != 0) {
    --BytesToSkip;
  } else if (Byte == PREFIX_PAUSE) {
    BytesToSkip = PAUSE_TAIL_LENGTH;
  } else if (Byte == PREFIX_EXTENDED) {
    Extended = true;
  } else if (Byte == PREFIX_RELEASE) {
    Releasing = true;
  } else {
    // Both flags are cleared as they are read, so they apply to one code only. E0 F0 75 arrives
    // here as code 0xE075 with Down false.
    const UINT16 Code = (std::exchange(Extended, false) ? EXTENDED : 0) | Byte;
    const bool Down = !std::exchange(Releasing, false);
    // Tracking comes before the lookup and also happens on release, or a modifier would stay held
    // for good.
    Track(Code, Down);
    if (Down) {
      return StrokeOf(Code);
    }
  }
  return std::nullopt;
}

void ScanCodeDecoder::Track(UINT16 Code, bool Down) {
  if (Down) {
    // Left and right keys have separate bits, so letting go of one shift leaves the other in
    // force.
    Modifiers |= MeaningOf(MODIFIERS, Code);
    // A lock flips on the press alone; if the release counted too, a tap would undo itself.
    Locks ^= MeaningOf(LOCKS, Code);
  } else {
    Modifiers &= ~MeaningOf(MODIFIERS, Code);
  }
}

std::optional<EFI_KEY_DATA> ScanCodeDecoder::StrokeOf(UINT16 Code) const {
  const bool Shift = (Modifiers & EITHER_SHIFT) != 0;
  EFI_KEY_DATA Stroke{
      {SCAN_NULL, RowCharacter(Code, Shift, (Locks & EFI_CAPS_LOCK_ACTIVE) != 0)},
      {EFI_SHIFT_STATE_VALID | Modifiers, static_cast<EFI_KEY_TOGGLE_STATE>(EFI_TOGGLE_STATE_VALID | Locks)}};
  if (Stroke.Key.UnicodeChar != CHAR_NULL) {
    // UEFI does not report a shift that the character already shows.
    Stroke.KeyState.KeyShiftState &= ~EITHER_SHIFT;
  } else {
    // Shift suspends num lock, so shift with the pad's 8 gives the up arrow, and the shift stays
    // in the reported state.
    Stroke.Key = OtherKey(Code, (Locks & EFI_NUM_LOCK_ACTIVE) != 0 && !Shift);
  }
  // Modifiers, locks and unknown codes end up with an empty key and are not reported as strokes.
  return Stroke.Key != EFI_INPUT_KEY{} ? std::optional{Stroke} : std::nullopt;
}

}  // namespace Console
