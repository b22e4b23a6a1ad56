// Encoding and decoding the texts of values.
#include "LorimelDxe/Values/ValueText.h"

#include "LorimelDxe/FormSet/Strings.h"

namespace Lorimel {
namespace {

constexpr UINTN DIGITS_PER_BYTE = 2;
constexpr UINTN DIGITS_PER_CHARACTER = 4;

CHAR16* PutDigits(CHAR16* Text, UINTN Number, UINTN DigitCount, HexCase Case) {
  const CHAR8* Digits = Case == HexCase::Upper ? "0123456789ABCDEF" : "0123456789abcdef";
  for (UINTN Index = DigitCount; Index-- > 0; Number >>= 4) {
    Text[Index] = static_cast<CHAR16>(Digits[Number & 0xF]);
  }
  return Text + DigitCount;
}

}  // namespace

PoolString ByteTextOf(Bytes Data, HexCase Case) {
  PoolString Text = PoolStringNewOrNull(Data.size() * DIGITS_PER_BYTE);
  if (!Text) {
    return nullptr;
  }
  CHAR16* End = Text.get();
  for (UINTN Index = Data.size(); Index-- > 0;) {
    End = PutDigits(End, Data[Index], DIGITS_PER_BYTE, Case);
  }
  return Text;
}

PoolString CharacterTextOf(std::u16string_view Characters, HexCase Case) {
  PoolString Text = PoolStringNewOrNull(Characters.size() * DIGITS_PER_CHARACTER);
  if (!Text) {
    return nullptr;
  }
  CHAR16* End = Text.get();
  for (const CHAR16 Character : Characters) {
    End = PutDigits(End, Character, DIGITS_PER_CHARACTER, Case);
  }
  return Text;
}

EFI_STATUS DecodeByteText(std::u16string_view Text, MutableBytes Data) {
  if (Text.size() > Data.size() * DIGITS_PER_BYTE) {
    return EFI_BUFFER_TOO_SMALL;
  }
  for (UINTN Nibble = 0; Nibble < Text.size(); ++Nibble) {
    const CHAR16 Character = Text[Text.size() - 1 - Nibble];
    const UINTN Digit = CharIsHexDigit(Character) ? InternalHexCharToUintn(Character) : 0;
    UINT8& Byte = Data[Nibble / DIGITS_PER_BYTE];
    Byte = static_cast<UINT8>(Nibble % DIGITS_PER_BYTE == 0 ? Digit : Digit << 4 | Byte);
  }
  return EFI_SUCCESS;
}

EFI_STATUS DecodeCharacterText(std::u16string_view Text, std::span<CHAR16> Characters) {
  const UINTN Length = AlignUp(Text.size(), DIGITS_PER_CHARACTER) / DIGITS_PER_CHARACTER;
  if (Length >= Characters.size()) {
    return EFI_BUFFER_TOO_SMALL;
  }
  for (CHAR16& Character : Characters.first(Length)) {
    CHAR16 Group[DIGITS_PER_CHARACTER + 1]{};
    const UINTN DigitCount = std::min<UINTN>(Text.size(), DIGITS_PER_CHARACTER);
    std::copy_n(Text.begin(), DigitCount, Group);
    Text.remove_prefix(DigitCount);
    Character = static_cast<CHAR16>(StrParseHexU64(Group));
  }
  Characters[Length] = 0;
  return EFI_SUCCESS;
}

DECIMAL_TEXT DecimalTextOf(UINT64 Number, bool IsSigned) {
  const bool IsNegative = IsSigned && static_cast<INT64>(Number) < 0;
  const UINT64 Magnitude = IsNegative ? 0 - Number : Number;
  // Without its last digit, every magnitude fits a signed number.
  DECIMAL_TEXT Text{};
  if (Magnitude < 10) {
    UnicodeFormat(Text.data(), sizeof(Text), IsNegative ? u"-%d" : u"%d", Magnitude);
  } else {
    UnicodeFormat(Text.data(), sizeof(Text), IsNegative ? u"-%ld%d" : u"%ld%d", Magnitude / 10, Magnitude % 10);
  }
  return Text;
}

const CHAR16* FindElement(const CHAR16* ConfigString, std::u16string_view Name) {
  for (std::u16string_view Rest{ConfigString}; !Rest.empty();) {
    const bool BeginsElement = Rest.front() == u'&';
    Rest.remove_prefix(1);
    if (BeginsElement && Rest.size() >= Name.size() && std::equal(Name.begin(), Name.end(), Rest.begin())) {
      const CHAR16* Behind = Rest.data() + Name.size();
      if (*Behind == 0 || *Behind == u'&' || *Behind == u'=') {
        return Behind;
      }
    }
  }
  return nullptr;
}

std::optional<std::u16string_view> ValueAt(const CHAR16* Position) {
  if (Position == nullptr || *Position != u'=') {
    return std::nullopt;
  }
  const CHAR16* Value = Position + 1;
  UINTN Length = 0;
  while (Value[Length] != 0 && Value[Length] != u'&') {
    ++Length;
  }
  return std::u16string_view{Value, Length};
}

}  // namespace Lorimel
