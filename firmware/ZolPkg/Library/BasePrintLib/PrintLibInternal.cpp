// The formatting engine. It keeps all of its state on the stack, so it runs before there is memory and inside events.

#include "BasePrintLib/PrintLibInternal.h"

#include <Library/ByteReader.h>
#include <Library/DebugLib.h>
#include <Library/StringLib.h>
#include <Uefi/Types.h>

#include <algorithm>

namespace {

constexpr UINTN LAST_WARNING = 4;
constexpr UINTN LAST_ERROR = 24;

// Success and the warnings, then the errors. Rows of one size need no pointers, and so no relocations.
constexpr CHAR8 PRINT_STATUS_TEXTS[1 + LAST_WARNING + LAST_ERROR][25] = {
    "Success",
    "Warning Unknown Glyph",
    "Warning Delete Failure",
    "Warning Write Failure",
    "Warning Buffer Too Small",
    "Load Error",
    "Invalid Parameter",
    "Unsupported",
    "Bad Buffer Size",
    "Buffer Too Small",
    "Not Ready",
    "Device Error",
    "Write Protected",
    "Out of Resources",
    "Volume Corrupt",
    "Volume Full",
    "No Media",
    "Media changed",
    "Not Found",
    "Access Denied",
    "No Response",
    "No mapping",
    "Time out",
    "Not started",
    "Already started",
    "Aborted",
    "ICMP Error",
    "TFTP Error",
    "Protocol Error",
};

const CHAR8* StatusText(EFI_STATUS Status) {
  const UINTN Code = Status & ~EFI_ERROR_BIT;
  if (!EFI_ERROR(Status)) {
    return Code <= LAST_WARNING ? PRINT_STATUS_TEXTS[Code] : nullptr;
  }
  return Code >= 1 && Code <= LAST_ERROR ? PRINT_STATUS_TEXTS[LAST_WARNING + Code] : nullptr;
}

// Reads a format or an argument of either width byte by byte, since an argument can lie at an odd address.
CHAR16 CharacterAt(const void* Text, UINTN Index, bool Wide) {
  const auto* Byte = static_cast<const UINT8*>(Text);
  return Wide ? static_cast<CHAR16>(Byte[2 * Index] | Byte[2 * Index + 1] << 8) : Byte[Index];
}

UINT8* PrintFillChars(UINT8* Buffer, const UINT8* EndBuffer, INTN Count, CHAR16 Character, UINTN BytesPerCharacter) {
  for (; Count > 0 && Buffer < EndBuffer; --Count, Buffer += BytesPerCharacter) {
    Buffer[0] = static_cast<UINT8>(Character);
    if (BytesPerCharacter == sizeof(CHAR16)) {
      Buffer[1] = static_cast<UINT8>(Character >> 8);
    }
  }
  return Buffer;
}

// Writes a NUL and then the digits, least significant first. Returns the most significant one.
CHAR8* PrintValueDigits(CHAR8* Buffer, UINT64 Value, UINTN Radix) {
  *Buffer = '\0';
  do {
    *++Buffer = "0123456789ABCDEF"[Value % Radix];
    Value /= Radix;
  } while (Value != 0);
  return Buffer;
}

template <typename... Arguments>
const CHAR8* PrintAsciiFormatInternal(CHAR8* Buffer, UINTN BufferSize, UINTN Flags, const CHAR8* Format,
                                      Arguments... Values) {
  PrintFormatWorker(Buffer, BufferSize, Flags, Format, SlotBytes(PackArguments(Values...)));
  return Buffer;
}

// A buffer of either width that drops whatever does not fit, and has room for a terminator beyond its capacity.
class Output {
 public:
  Output(void* Buffer, UINTN Capacity, UINTN BytesPerCharacter)
      : Start{static_cast<UINT8*>(Buffer)},
        Position{Start},
        End{Start + Capacity * BytesPerCharacter},
        BytesPerCharacter{BytesPerCharacter} {}

  bool IsFull() const { return Position >= End; }
  void Put(CHAR16 Character, INTN Count = 1) {
    Position = PrintFillChars(Position, End, Count, Character, BytesPerCharacter);
  }

  // Returns the length of the text.
  UINTN Terminate() {
    PrintFillChars(Position, End + BytesPerCharacter, 1, 0, BytesPerCharacter);
    return (Position - Start) / BytesPerCharacter;
  }

 private:
  UINT8* Start;
  UINT8* Position;
  UINT8* End;
  UINTN BytesPerCharacter;
};

// The digits of a number as PrintValueDigits leaves them.
class Digits {
 public:
  Digits(INT64 Value, UINTN Flags)
      : IsNegative{Value < 0 && (Flags & PRINT_FLAG_HEX) == 0},
        Grouped{(Flags & (PRINT_FLAG_COMMA | PRINT_FLAG_HEX)) == PRINT_FLAG_COMMA} {
    const UINT64 Magnitude = IsNegative ? 0 - static_cast<UINT64>(Value) : Value;
    Count = PrintValueDigits(Reversed, Magnitude, (Flags & PRINT_FLAG_HEX) != 0 ? 16 : 10) - Reversed;
  }

  INTN Length() const { return Count + (Grouped ? (Count - 1) / 3 : 0); }

  void WriteTo(Output& Out) const {
    for (INTN Left = Count; Left > 0; --Left) {
      Out.Put(Reversed[Left]);
      if (Grouped && Left % 3 == 1 && Left > 1) {
        Out.Put(u',');
      }
    }
  }

  const bool IsNegative;
  const bool Grouped;
  INTN Count;

 private:
  CHAR8 Reversed[PRINT_SCRATCH_CHARACTERS];
};

class Formatter {
 public:
  Formatter(Output& Out, const void* Format, bool WideFormat, Bytes Arguments)
      : Out{Out}, Format{Format}, WideFormat{WideFormat}, Arguments{Arguments} {}

  void Run() {
    while (Peek() != 0 && !Out.IsFull()) {
      if (Accept(u'%')) {
        StartField();
        Convert();
      } else if (Peek() == u'\r' || Peek() == u'\n') {
        StartField();
        PutLiteral(Take());
      } else {
        Out.Put(Take());
      }
    }
  }

 private:
  CHAR16 Peek() const { return CharacterAt(Format, FormatIndex, WideFormat); }
  CHAR16 Take() { return Peek() == 0 ? 0 : CharacterAt(Format, FormatIndex++, WideFormat); }
  bool Accept(CHAR16 Character) { return Peek() == Character && Take() != 0; }
  bool Has(UINTN Flag) const { return (Flags & Flag) != 0; }
  UINT64 NextArgument() { return Arguments.Read<UINT64>(); }

  void StartField() {
    Flags = 0;
    Width = 0;
    Precision = 1;
  }

  void Convert() {
    while (TakeFlag()) {
    }
    switch (const CHAR16 Conversion = Take()) {
      case u'd': return PutNumber(0);
      case u'x': return PutNumber(PRINT_FLAG_HEX);
      case u'X': return PutNumber(PRINT_FLAG_HEX | PRINT_FLAG_ZERO_PAD);
      case u'p': return PutPointer();
      case u'a': return PutString(0);
      case u's':
      case u'S': return PutString(PRINT_FLAG_WIDE_ARGUMENT);
      case u'c': return PutCharacter(static_cast<CHAR16>(NextArgument()));
      case u'g': return PutGuid(PointerTo<EFI_GUID>(NextArgument()));
      case u't': return PutTime(PointerTo<EFI_TIME>(NextArgument()));
      case u'r': return PutStatus(static_cast<EFI_STATUS>(NextArgument()));
      case u'\0': return Out.Put(u' ', Width);
      default: return PutLiteral(Conversion);
    }
  }

  bool TakeFlag() {
    if (Accept(u'*')) {
      SetWidthOrPrecision(NextArgument());
    } else if (CharIsDecimalDigit(Peek())) {
      Flags |= Peek() == u'0' && !Has(PRINT_FLAG_PRECISION) ? PRINT_FLAG_ZERO_PAD : 0;
      SetWidthOrPrecision(TakeDecimal());
    } else if (FlagOf(Peek()) != 0) {
      Flags |= FlagOf(Take());
    } else {
      return false;
    }
    return true;
  }

  static UINTN FlagOf(CHAR16 Character) {
    switch (Character) {
      case u'.': return PRINT_FLAG_PRECISION;
      case u'-': return PRINT_FLAG_LEFT;
      case u'+': return PRINT_FLAG_SIGN;
      case u' ': return PRINT_FLAG_SPACE;
      case u',': return PRINT_FLAG_COMMA;
      case u'l':
      case u'L': return PRINT_FLAG_LONG;
      default: return 0;
    }
  }

  UINTN TakeDecimal() {
    UINTN Number = 0;
    while (CharIsDecimalDigit(Peek())) {
      Number = Number * 10 + (Take() - u'0');
    }
    return Number;
  }

  // No buffer is anywhere near the cap, which keeps the sums of a field from overflowing.
  void SetWidthOrPrecision(UINTN Number) {
    const INTN Capped = static_cast<INTN>(std::min<UINTN>(Number, MAX_UINT32));
    if (Has(PRINT_FLAG_PRECISION)) {
      Precision = Capped;
    } else {
      Flags |= PRINT_FLAG_WIDTH;
      Width = Capped;
    }
  }

  void PadBefore(INTN FieldLength) { Out.Put(u' ', Has(PRINT_FLAG_LEFT) ? 0 : Width - FieldLength); }
  void PadAfter(INTN FieldLength) { Out.Put(u' ', Has(PRINT_FLAG_LEFT) ? Width - FieldLength : 0); }

  INT64 NextNumber() {
    const UINT64 Slot = NextArgument();
    if (Has(PRINT_FLAG_LONG)) {
      return static_cast<INT64>(Slot);
    }
    return Has(PRINT_FLAG_HEX) ? INT64{static_cast<UINT32>(Slot)} : INT64{static_cast<INT32>(Slot)};
  }

  void PutNumber(UINTN MoreFlags) {
    Flags |= MoreFlags;
    const INT64 Value = NextNumber();
    Digits Number{Value, Flags};
    if (Number.Grouped) {
      Flags &= ~PRINT_FLAG_ZERO_PAD;
      Precision = 1;
    }
    if (Value == 0 && Precision == 0) {
      Number.Count = 0;
    }

    const CHAR16 Prefix = Number.IsNegative ? u'-' : Has(PRINT_FLAG_SIGN) ? u'+' : Has(PRINT_FLAG_SPACE) ? u' ' : 0;
    const INTN PrefixLength = Prefix != 0 ? 1 : 0;
    const bool ZerosFillWidth =
        Has(PRINT_FLAG_ZERO_PAD) && Has(PRINT_FLAG_WIDTH) && !Has(PRINT_FLAG_LEFT | PRINT_FLAG_PRECISION);
    const INTN DigitPlaces = std::max(Number.Length(), ZerosFillWidth ? Width - PrefixLength : Precision);

    PadBefore(PrefixLength + DigitPlaces);
    Out.Put(Prefix, PrefixLength);
    Out.Put(u'0', DigitPlaces - Number.Length());
    Number.WriteTo(Out);
    PadAfter(PrefixLength + DigitPlaces);
  }

  void PutPointer() {
    Flags &= ~(PRINT_FLAG_SIGN | PRINT_FLAG_SPACE);
    PutNumber(PRINT_FLAG_HEX | PRINT_FLAG_ZERO_PAD | PRINT_FLAG_LONG);
  }

  // A precision both cuts a longer text and right-aligns a shorter one.
  void PutText(const void* Text) {
    const bool Wide = Has(PRINT_FLAG_WIDE_ARGUMENT);
    INTN Length = 0;
    while ((!Has(PRINT_FLAG_PRECISION) || Length < Precision) && CharacterAt(Text, Length, Wide) != 0) {
      ++Length;
    }
    const INTN Places = std::max(Length, Precision);
    PadBefore(Places);
    Out.Put(u' ', Places - Length);
    for (INTN Index = 0; Index < Length; ++Index) {
      Out.Put(CharacterAt(Text, Index, Wide));
    }
    PadAfter(Places);
  }

  void PutString(UINTN MoreFlags) {
    const void* String = PointerTo(NextArgument());
    Flags |= String != nullptr ? MoreFlags : 0;
    PutText(String != nullptr ? String : "<null string>");
  }

  void PutCharacter(CHAR16 Character) {
    const CHAR16 Text[] = {Character, 0};
    Flags |= PRINT_FLAG_WIDE_ARGUMENT;
    PutText(Text);
  }

  void PutLiteral(CHAR16 Character) {
    if (Character == u'\n') {
      Accept(u'\r');
      PutText("\r\n");
    } else if (Character == u'\r' && Accept(u'\n')) {
      PutText("\r\n");
    } else {
      PutCharacter(Character);
    }
  }

  void PutGuid(const EFI_GUID* Guid) {
    if (Guid == nullptr) {
      return PutText("<null guid>");
    }
    const UINT8* Last = Guid->Data4;
    PutText(PrintAsciiFormatInternal(Scratch, sizeof(Scratch), 0, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                                     Guid->Data1, Guid->Data2, Guid->Data3, Last[0], Last[1], Last[2], Last[3], Last[4],
                                     Last[5], Last[6], Last[7]));
  }

  void PutTime(const EFI_TIME* Time) {
    if (Time == nullptr) {
      return PutText("<null time>");
    }
    PutText(PrintAsciiFormatInternal(Scratch, sizeof(Scratch), 0, "%02d/%02d/%04d  %02d:%02d", Time->Month, Time->Day,
                                     Time->Year, Time->Hour, Time->Minute));
  }

  void PutStatus(EFI_STATUS Status) {
    const CHAR8* Text = StatusText(Status);
    PutText(Text != nullptr ? Text : PrintAsciiFormatInternal(Scratch, sizeof(Scratch), 0, "%08X", Status));
  }

  Output& Out;
  const void* Format;
  bool WideFormat;
  UINTN FormatIndex = 0;
  ByteReader Arguments;

  // The conversion in hand.
  UINTN Flags = 0;
  INTN Width = 0;
  INTN Precision = 1;
  CHAR8 Scratch[PRINT_SCRATCH_CHARACTERS];
};

}  // namespace

UINTN PrintFormatWorker(void* Buffer, UINTN BufferSize, UINTN Flags, const void* Format, Bytes Arguments) {
  if (BufferSize == 0) {
    return 0;
  }
  const bool WideOutput = (Flags & PRINT_FLAG_WIDE_OUTPUT) != 0;
  const bool WideFormat = (Flags & PRINT_FLAG_WIDE_FORMAT) != 0;
  ASSERT(Buffer != nullptr);
  ASSERT(!WideFormat || StrSize(static_cast<const CHAR16*>(Format)) != 0, "StrSize ((CHAR16 *) Format) != 0");
  ASSERT(WideFormat || AsciiStrSize(static_cast<const CHAR8*>(Format)) != 0, "AsciiStrSize (Format) != 0");

  Output Out{Buffer, BufferSize - 1, WideOutput ? sizeof(CHAR16) : sizeof(CHAR8)};
  Formatter{Out, Format, WideFormat, Arguments}.Run();
  const UINTN Length = Out.Terminate();

  ASSERT(!WideOutput || StrSize(static_cast<const CHAR16*>(Buffer)) != 0,
         "(((Flags & 0x00000040) == 0)) || (StrSize ((CHAR16 *) OriginalBuffer) != 0)");
  ASSERT(WideOutput || AsciiStrSize(static_cast<const CHAR8*>(Buffer)) != 0,
         "(((Flags & 0x00000040) != 0)) || (AsciiStrSize (OriginalBuffer) != 0)");
  return Length;
}

UINTN PrintValueToString(void* Buffer, UINTN Flags, INT64 Value, UINTN Width, UINTN BytesPerCharacter) {
  constexpr UINTN ALLOWED_FLAGS = PRINT_FLAG_LEFT | PRINT_FLAG_COMMA | PRINT_FLAG_ZERO_PAD | PRINT_FLAG_HEX;
  ASSERT(Buffer != nullptr);
  ASSERT(Width < PRINT_SCRATCH_CHARACTERS, "Width < 38");
  ASSERT((Flags & ~ALLOWED_FLAGS) == 0, "(Flags & ~(0x01 | 0x08 | 0x20 | 0x80)) == 0");
  ASSERT((Flags & PRINT_FLAG_COMMA) == 0 || (Flags & PRINT_FLAG_HEX) == 0,
         "((Flags & 0x08) == 0) || ((Flags & 0x80) == 0)");

  Output Out{Buffer, Width != 0 ? Width : PRINT_SCRATCH_CHARACTERS - 1, BytesPerCharacter};
  const Digits Number{Value, Flags};
  const INTN SignLength = Number.IsNegative ? 1 : 0;
  Out.Put(u'-', SignLength);
  if ((Flags & PRINT_FLAG_ZERO_PAD) != 0 && !Number.Grouped) {
    Out.Put(u'0', static_cast<INTN>(Width) - SignLength - Number.Length());
  }
  Number.WriteTo(Out);
  return Out.Terminate();
}
