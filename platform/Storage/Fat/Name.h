// File names: how they compare, which are allowed, and their short "8.3" forms.
#pragma once

#include <string_view>

#include "Storage/Fat/Format.h"

namespace Fat {

using NameView = std::u16string_view;

// A short name or a label as a terminated text.
using SHORT_TEXT = std::array<CHAR16, sizeof(SHORT_NAME) + 2>;

inline constexpr SHORT_NAME DOT_NAME{'.', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
inline constexpr SHORT_NAME DOT_DOT_NAME{'.', '.', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

// Case does not count, as far as Latin-1 goes.
bool SameName(NameView Left, NameView Right);

// Without the blanks and dots at its end, which FAT does not store.
NameView Trimmed(NameView Name);

bool IsValidName(NameView Name);

SHORT_TEXT TextOf(const SHORT_NAME& Name, UINT8 CaseFlags = 0);
SHORT_TEXT LabelTextOf(const SHORT_NAME& Label);

// The nearest short name. A Number other than 0 is worked in, as in "LONGNA~1.TXT".
SHORT_NAME ShortNameFor(NameView Name, UINT32 Number);

UINT8 ChecksumOf(const SHORT_NAME& Name);

}  // namespace Fat
