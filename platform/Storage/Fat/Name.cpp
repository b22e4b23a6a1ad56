// File names and their short forms. The bytes of a short name are taken for Latin-1; those that we make are ASCII.
#include "Storage/Fat/Name.h"

#include <algorithm>

#include "Services/Latin1.h"

namespace Fat {
namespace {

using Latin1::ToLower;
using Latin1::ToUpper;

constexpr NameView NEVER_ALLOWED = u"\"*/:<>?\\|";
constexpr NameView ONLY_IN_LONG_NAMES = u"+,;=[]";

// Stands for a byte of a short name that no name may hold. Kept as it is, a NUL would cut the listed name short and a
// backslash would make it a path, so the file would be listed by a name that opens another file or none.
constexpr CHAR16 UNSPELLABLE = u'\uFFFD';

bool IsAllowed(CHAR16 Character) {
  return Character >= u' ' && NEVER_ALLOWED.find(Character) == NameView::npos;
}

// Copies a blank-padded field without its padding, and returns the end of the copy.
CHAR16* Unpad(Bytes Field, bool Lower, CHAR16* Text) {
  while (!Field.empty() && Field.back() == ' ') {
    Field = Field.first(Field.size() - 1);
  }
  for (const UINT8 Byte : Field) {
    *Text++ = !IsAllowed(Byte) ? UNSPELLABLE : Lower ? ToLower(Byte) : Byte;
  }
  return Text;
}

// Fills a field with as much of Text as fits, and returns how much that was.
UINTN Squeeze(NameView Text, MutableBytes Field) {
  UINTN Length = 0;
  for (const CHAR16 Character : Text) {
    if (Character != u' ' && Character != u'.' && Length < Field.size()) {
      const bool Allowed = Character <= u'~' && ONLY_IN_LONG_NAMES.find(Character) == NameView::npos;
      Field[Length++] = Allowed ? ToUpper(Character) : '_';
    }
  }
  return Length;
}

}  // namespace

bool SameName(NameView Left, NameView Right) {
  return std::ranges::equal(Left, Right, {}, ToUpper, ToUpper);
}

NameView Trimmed(NameView Name) {
  return {Name.data(), Name.find_last_not_of(u" .") + 1};
}

bool IsValidName(NameView Name) {
  return !Name.empty() && Name.size() <= MAX_NAME_LENGTH && std::ranges::all_of(Name, IsAllowed);
}

SHORT_TEXT TextOf(const SHORT_NAME& Name, UINT8 CaseFlags) {
  SHORT_TEXT Text{};
  CHAR16* Dot = Unpad(Bytes{Name}.first(BASE_LENGTH), (CaseFlags & CASE_LOWER_BASE) != 0, Text.data());
  if (Unpad(Bytes{Name}.last(EXTENSION_LENGTH), (CaseFlags & CASE_LOWER_EXTENSION) != 0, Dot + 1) != Dot + 1) {
    *Dot = u'.';
  }
  if (Name[0] == SLOT_STANDS_FOR_E5) {
    Text[0] = SLOT_DELETED;
  }
  return Text;
}

SHORT_TEXT LabelTextOf(const SHORT_NAME& Label) {
  SHORT_TEXT Text{};
  Unpad(Label, false, Text.data());
  return Text;
}

SHORT_NAME ShortNameFor(NameView Name, UINT32 Number) {
  SHORT_NAME Short;
  Short.fill(' ');
  Name.remove_prefix(Name.find_first_not_of(u" ."));
  if (const UINTN Dot = Name.rfind(u'.'); Dot != NameView::npos) {
    Squeeze({Name.data() + Dot, Name.size() - Dot}, MutableBytes{Short}.last(EXTENSION_LENGTH));
    Name.remove_suffix(Name.size() - Dot);
  }

  UINTN TailLength = Number != 0 ? 1 : 0;
  for (UINT32 Rest = Number; Rest != 0; Rest /= 10) {
    ++TailLength;
  }
  UINTN End = Squeeze(Name, MutableBytes{Short}.first(BASE_LENGTH - TailLength)) + TailLength;
  for (; TailLength > 0; --TailLength, Number /= 10) {
    Short[--End] = Number != 0 ? '0' + Number % 10 : '~';
  }
  return Short;
}

UINT8 ChecksumOf(const SHORT_NAME& Name) {
  UINT8 Sum = 0;
  for (const UINT8 Byte : Name) {
    Sum = std::rotr(Sum, 1) + Byte;
  }
  return Sum;
}

}  // namespace Fat
