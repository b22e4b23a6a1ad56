// Respells an assertion's condition at compile time. Whoever reads the debug port knows `nullptr`, `true` and `false`
// in their C spelling.
#pragma once

#include <Base.h>

#include <string_view>

namespace AssertionText {

struct SPELLING {
  std::string_view Word;
  std::string_view OnPort;
};

inline constexpr SPELLING SPELLINGS[] = {
    {"nullptr", "((void *) 0)"},
    {"true", "((BOOLEAN)(1==1))"},
    {"false", "((BOOLEAN)(0==1))"},
};

constexpr bool IsWordCharacter(CHAR8 Char) {
  return (Char >= 'a' && Char <= 'z') || (Char >= 'A' && Char <= 'Z') || (Char >= '0' && Char <= '9') || Char == '_';
}

// Takes a whole word, or one other character, off the front of Text.
constexpr std::string_view TakeToken(std::string_view& Text) {
  UINTN Length = 1;
  while (IsWordCharacter(Text[0]) && Length < Text.size() && IsWordCharacter(Text[Length])) {
    ++Length;
  }
  const std::string_view Token = Text.substr(0, Length);
  Text.remove_prefix(Length);
  return Token;
}

// Returns the length of the new text, and writes it when there is an Output.
constexpr UINTN Respell(std::string_view Text, CHAR8* Output) {
  UINTN Length = 0;
  while (!Text.empty()) {
    std::string_view Token = TakeToken(Text);
    for (const SPELLING& Spelling : SPELLINGS) {
      Token = Token == Spelling.Word ? Spelling.OnPort : Token;
    }
    if (Output != nullptr) {
      Token.copy(Output + Length, Token.size());
    }
    Length += Token.size();
  }
  return Length;
}

// A string literal as a template argument.
template <UINTN Size>
struct LITERAL {
  constexpr LITERAL(const CHAR8 (&Literal)[Size]) { std::string_view{Literal, Size}.copy(Text, Size); }
  CHAR8 Text[Size]{};
};

}  // namespace AssertionText

template <AssertionText::LITERAL Condition>
inline constexpr auto ASSERTION_TEXT = [] {
  std::array<CHAR8, AssertionText::Respell(Condition.Text, nullptr) + 1> Text{};
  AssertionText::Respell(Condition.Text, Text.data());
  return Text;
}();
