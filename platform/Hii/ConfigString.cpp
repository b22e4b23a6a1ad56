// The grammar of configuration strings.
#include "Hii/ConfigString.h"

#include <Library/StringLib.h>

namespace Hii {
namespace {

// What follows the prefix, or null when the text does not begin with it.
const CHAR16* After(const CHAR16* Text, const CHAR16* Prefix) {
  for (; *Prefix != u'\0'; ++Text, ++Prefix) {
    if (*Text != *Prefix) {
      return nullptr;
    }
  }
  return Text;
}

}  // namespace

UINT8 HEX_DIGITS::Byte(UINTN Index) const {
  const auto Digit = [this](UINTN Place) {
    return Place < Digits.size() ? InternalHexCharToUintn(Digits[Digits.size() - 1 - Place]) : 0;
  };
  return static_cast<UINT8>(Digit(2 * Index + 1) << 4 | Digit(2 * Index));
}

std::optional<UINT64> HEX_DIGITS::Number() const {
  UINT64 Value = 0;
  for (const CHAR16 Digit : Digits) {
    if (Value > MAX_UINT64 / 16) {
      return std::nullopt;
    }
    Value = Value * 16 + InternalHexCharToUintn(Digit);
  }
  return Digits.empty() ? std::nullopt : std::optional{Value};
}

bool HEX_DIGITS::Spell(Bytes Units, UINTN UnitSize) const {
  if (Digits.size() != 2 * Units.size()) {
    return false;
  }
  for (UINTN Index = 0; Index < Units.size(); ++Index) {
    const UINTN Place = Index % UnitSize;
    if (HEX_DIGITS{Digits.subspan(2 * (Index - Place), 2 * UnitSize)}.Byte(Place) != Units[Index]) {
      return false;
    }
  }
  return true;
}

std::optional<HEX_DIGITS> ConfigReader::Field(const CHAR16* Key) {
  const CHAR16* Start = After(Next, Key);
  if (Start == nullptr) {
    return std::nullopt;
  }
  const CHAR16* End = Start;
  while (CharIsHexDigit(*End)) {
    ++End;
  }
  if (*End != u'&' && *End != u'\0') {
    return std::nullopt;
  }
  Next = End;
  return HEX_DIGITS{{Start, End}};
}

std::optional<UINT64> ConfigReader::NumberField(const CHAR16* Key) {
  const std::optional Digits = Field(Key);
  return Digits ? Digits->Number() : std::nullopt;
}

std::optional<CONFIG_HEADER> ConfigReader::Header() {
  ConfigReader Ahead = *this;
  const std::optional Guid = Ahead.Field(u"GUID=");
  const std::optional Name = Ahead.Field(u"&NAME=");
  const std::optional Path = Ahead.Field(u"&PATH=");
  if (!Guid || !Name || !Path) {
    return std::nullopt;
  }
  *this = Ahead;
  return CONFIG_HEADER{*Guid, *Name, *Path, Field(u"&ALTCFG=")};
}

std::optional<BLOCK_ELEMENT> ConfigReader::RequestElement() {
  ConfigReader Ahead = *this;
  const std::optional Offset = Ahead.NumberField(u"&OFFSET=");
  const std::optional Width = Ahead.NumberField(u"&WIDTH=");
  if (!Offset || !Width || !RangeFits(*Offset, *Width, MAX_UINTN)) {
    return std::nullopt;
  }
  *this = Ahead;
  return BLOCK_ELEMENT{*Offset, *Width, {}};
}

std::optional<BLOCK_ELEMENT> ConfigReader::ResponseElement() {
  ConfigReader Ahead = *this;
  const std::optional Element = Ahead.RequestElement();
  const std::optional Value = Ahead.Field(u"&VALUE=");
  if (!Element || !Value || (Value->Digits.empty() && Element->Width != 0)) {
    return std::nullopt;
  }
  *this = Ahead;
  return BLOCK_ELEMENT{Element->Offset, Element->Width, *Value};
}

bool ConfigReader::AtSectionEnd() const {
  return *Next == u'\0' || (*Next == u'&' && Next[1] == u'\0') || After(Next, u"&GUID=") != nullptr;
}

void ConfigReader::SkipSection() {
  while (!AtSectionEnd()) {
    ++Next;
  }
}

}  // namespace Hii
