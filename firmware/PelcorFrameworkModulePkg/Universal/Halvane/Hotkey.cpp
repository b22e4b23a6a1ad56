// Watches the keyboards for the sequences of the Key#### variables. A completed one only leaves its option pending,
// since a key notification runs at a priority at which nothing can be booted.

#include "Halvane/Hotkey.h"

#include <Library/ByteReader.h>
#include <Library/GenericBdsLib/Connect.h>
#include <Library/UefiLib.h>
#include <Protocol/SimpleTextInputEx.h>

#include "Halvane/BootSequence.h"
#include "Halvane/Settings.h"

namespace Halvane {
namespace {

constexpr CHAR16 KEY_OPTION_PREFIX[] = u"Key";
constexpr UINTN MAX_KEY_COUNT = 3;

// The bits of "BootOptionSupport".
constexpr UINT32 SUPPORTS_KEY_OPTIONS = 0x1;
constexpr UINT32 SUPPORTS_APPLICATIONS = 0x2;
constexpr UINT32 SUPPORTED_KEY_COUNT = MAX_KEY_COUNT << 8;

// The value of a Key####, which holds only as many keys as it counts.
struct EFI_KEY_OPTION {
  UINT32 KeyData;        // a revision, the modifiers and the number of keys
  UINT32 BootOptionCrc;  // of the whole value of the Boot####
  UINT16 BootOption;
  EFI_INPUT_KEY Keys[MAX_KEY_COUNT];

  [[nodiscard]] UINT8 KeyCount() const { return KeyData >> 30; }
};

struct MODIFIER {
  UINT32 KeyDataBit;
  UINT32 Left;
  UINT32 Right;
};

constexpr MODIFIER MODIFIERS[] = {
    {1 << 8, EFI_LEFT_SHIFT_PRESSED, EFI_RIGHT_SHIFT_PRESSED},
    {1 << 9, EFI_LEFT_CONTROL_PRESSED, EFI_RIGHT_CONTROL_PRESSED},
    {1 << 10, EFI_LEFT_ALT_PRESSED, EFI_RIGHT_ALT_PRESSED},
    {1 << 11, EFI_LEFT_LOGO_PRESSED, EFI_RIGHT_LOGO_PRESSED},
    {1 << 12, EFI_MENU_KEY_PRESSED, EFI_MENU_KEY_PRESSED},
    {1 << 13, EFI_SYS_REQ_PRESSED, EFI_SYS_REQ_PRESSED},
};

// A sequence with the modifiers of one hand.
struct HOTKEY_RECORD {
  static constexpr UINTN SIGNATURE = Signature32("BdKO");

  UINTN Signature = SIGNATURE;
  LIST_NODE ListLinks{};
  void* KeyNotifyHandle = nullptr;
  UINT16 BootOptionId = 0;
  UINT8 KeyCount = 0;
  UINT8 WaitingKey = 0;  // how many keys of the sequence have been typed
  EFI_KEY_DATA KeyData[MAX_KEY_COUNT]{};
};

using HotkeysOf = RecordsOf<HOTKEY_RECORD, &HOTKEY_RECORD::ListLinks>;

LIST_NODE gHotkeyList = EmptyList(gHotkeyList);
BDS_OPTION_RECORD* gHotkeyBootOption;  // owned, and on no list
EFI_EVENT gTextInputExEvent;
void* gTextInputExRegistration;

// From variables to records

std::optional<UINT16> ParseKeyOptionName(const CHAR16* Name) {
  return ParseOptionName(KEY_OPTION_PREFIX, Name);
}

OptionNumbers CollectKeyOptionNumbers() {
  return StoredOptionNumbers(ParseKeyOptionName);
}

// Nothing when the value is too short for its keys.
std::optional<EFI_KEY_OPTION> ParseKeyOption(Bytes Value) {
  ByteReader Reader{Value};
  EFI_KEY_OPTION Option{Reader.Read<UINT32>(), Reader.Read<UINT32>(), Reader.Read<UINT16>(), {}};
  for (EFI_INPUT_KEY& Key : std::span{Option.Keys, Option.KeyCount()}) {
    Key = Reader.Read<EFI_INPUT_KEY>();
  }
  return Reader.Overran() ? std::nullopt : std::optional{Option};
}

// False once the boot option has been changed or deleted.
bool IsKeyOptionCrcValid(const EFI_KEY_OPTION& KeyOption) {
  const PoolBuffer Value = BdsLibReadVariable(BootOptionName(KeyOption.BootOption));
  UINT32 Crc = 0;
  return Value.Size() != 0 && !EFI_ERROR(gBS->CalculateCrc32(Value.Data(), Value.Size(), &Crc)) &&
         Crc == KeyOption.BootOptionCrc;
}

UINT32 ShiftStateOf(const EFI_KEY_OPTION& KeyOption, UINT32 MODIFIER::*Hand) {
  UINT32 State = EFI_SHIFT_STATE_VALID;
  for (const MODIFIER& Modifier : MODIFIERS) {
    State |= (KeyOption.KeyData & Modifier.KeyDataBit) != 0 ? Modifier.*Hand : 0;
  }
  return State;
}

EFI_STATUS AppendRecord(const EFI_KEY_OPTION& KeyOption, UINT32 ShiftState) {
  HOTKEY_RECORD* Hotkey = PoolNew<HOTKEY_RECORD>().release();
  if (Hotkey == nullptr) {
    return EFI_OUT_OF_RESOURCES;
  }
  Hotkey->BootOptionId = KeyOption.BootOption;
  Hotkey->KeyCount = KeyOption.KeyCount();
  for (UINTN Index = 0; Index < Hotkey->KeyCount; ++Index) {
    Hotkey->KeyData[Index] = {KeyOption.Keys[Index], {ShiftState, 0}};
  }
  ListInsertTail(&gHotkeyList, &Hotkey->ListLinks);
  return EFI_SUCCESS;
}

EFI_STATUS AddHotkeyRecord(const EFI_KEY_OPTION& KeyOption) {
  const UINT32 Left = ShiftStateOf(KeyOption, &MODIFIER::Left);
  const UINT32 Right = ShiftStateOf(KeyOption, &MODIFIER::Right);
  RETURN_IF_ERROR(AppendRecord(KeyOption, Left));
  return Right != Left ? AppendRecord(KeyOption, Right) : EFI_SUCCESS;
}

void LoadKeyOptions() {
  for (const UINT16 Number : CollectKeyOptionNumbers()) {
    const PoolBuffer Value = BdsLibReadVariable(OptionName{KEY_OPTION_PREFIX, Number});
    ASSERT(Value, "KeyOption != nullptr");
    if (const std::optional KeyOption = ParseKeyOption(Value.View()); KeyOption && IsKeyOptionCrcValid(*KeyOption)) {
      AddHotkeyRecord(*KeyOption);
    }
  }
}

// Following the keys

// A device that cannot tell the modifiers, such as a terminal, matches whatever they are.
bool IsSameStroke(const EFI_KEY_DATA& Typed, const EFI_KEY_DATA& Wanted) {
  const UINT32 ShiftState = Typed.KeyState.KeyShiftState;
  return Typed.Key.ScanCode == Wanted.Key.ScanCode && Typed.Key.UnicodeChar == Wanted.Key.UnicodeChar &&
         ((ShiftState & EFI_SHIFT_STATE_VALID) == 0 || ShiftState == Wanted.KeyState.KeyShiftState);
}

// True when the stroke completes the sequence. A wrong one starts it over, and does not count as its first.
bool AdvanceSequence(HOTKEY_RECORD& Hotkey, const EFI_KEY_DATA& Typed) {
  ASSERT(Hotkey.WaitingKey < MAX_KEY_COUNT,
         "Hotkey->WaitingKey < (sizeof (Hotkey->KeyData) / sizeof (Hotkey->KeyData[0]))");
  const bool Matches = IsSameStroke(Typed, Hotkey.KeyData[Hotkey.WaitingKey]);
  Hotkey.WaitingKey = Matches ? (Hotkey.WaitingKey + 1) % Hotkey.KeyCount : 0;
  return Matches && Hotkey.WaitingKey == 0;
}

void SetPendingOption(PoolPtr<BDS_OPTION_RECORD> Option) {
  const PoolPtr<BDS_OPTION_RECORD> Replaced{std::exchange(gHotkeyBootOption, Option.release())};
}

// Of the sequences that one stroke completes, the last wins.
EFI_STATUS HotkeyKeyNotify(const EFI_KEY_DATA* KeyData) {
  if (gHotkeyBootOption != nullptr) {
    return EFI_SUCCESS;
  }
  for (HOTKEY_RECORD& Hotkey : HotkeysOf(gHotkeyList)) {
    if (Hotkey.KeyCount != 0 && AdvanceSequence(Hotkey, *KeyData)) {
      SetPendingOption(ReadOptionRecord(BootOptionName(Hotkey.BootOptionId)));
    }
  }
  return EFI_SUCCESS;
}

EFI_STATUS RegisterHotkeysOnInput(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* TextInputEx) {
  for (HOTKEY_RECORD& Hotkey : HotkeysOf(gHotkeyList)) {
    for (const EFI_KEY_DATA& Key : std::span{Hotkey.KeyData, Hotkey.KeyCount}) {
      RETURN_IF_ERROR(TextInputEx->RegisterKeyNotify(TextInputEx, &Key, HotkeyKeyNotify, &Hotkey.KeyNotifyHandle));
    }
  }
  return EFI_SUCCESS;
}

void TextInputExArrivalNotify(EFI_EVENT /*Event*/, void* /*Context*/) {
  while (EFI_HANDLE Handle = NextNotifiedHandle(gTextInputExRegistration)) {
    auto* TextInputEx = ProtocolOn<EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL>(Handle);
    ASSERT(TextInputEx != nullptr, "!EFI_ERROR (Status)");
    RegisterHotkeysOnInput(TextInputEx);
  }
}

// A new registration also yields the inputs that came before it. Among them is the one that combines all keyboards,
// which would report each stroke a second time and so break off every sequence.
void PassOverEarlierInputs() {
  while (NextNotifiedHandle(gTextInputExRegistration) != nullptr) {
  }
}

}  // namespace

EFI_STATUS StartHotkeyService() {
  const UINT32 Support =
      SUPPORTS_APPLICATIONS | (PcdDeferredConsoleInput ? 0 : SUPPORTS_KEY_OPTIONS | SUPPORTED_KEY_COUNT);
  // Refused when a non-volatile variable of that name has outlived a reset, which is no reason to stop the boot.
  GlobalVariableWrite(BOOT_OPTION_SUPPORT_VARIABLE, VARIABLE_BS_RT, BytesOf(Support));

  LoadKeyOptions();

  ASSERT_EFI_ERROR(
      gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, TextInputExArrivalNotify, nullptr, &gTextInputExEvent));
  const EFI_STATUS Status = gBS->RegisterProtocolNotify(&EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL::Guid, gTextInputExEvent,
                                                        &gTextInputExRegistration);
  ASSERT_EFI_ERROR(Status);
  PassOverEarlierInputs();
  return Status;
}

EFI_STATUS LaunchPendingHotkeyOption() {
  if (gHotkeyBootOption == nullptr) {
    return EFI_NOT_FOUND;
  }
  BdsLibConnectPath(gHotkeyBootOption->DevicePath.get());
  gST->ConOut->Reset(gST->ConOut, false);
  BootAndReport(*gHotkeyBootOption);
  SetPendingOption(nullptr);
  return EFI_SUCCESS;
}

}  // namespace Halvane
