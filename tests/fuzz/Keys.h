// Bytes as key strokes. A seed spells its keys with the letters below, and any other byte picks one of them too.
#pragma once

#include "Support/ScriptedConsole.h"

namespace Fuzz {

struct STROKE {
  UINT8 Letter;
  EFI_INPUT_KEY Key;
  std::string_view OnTerminal;
};

// No key, but a while without one.
inline constexpr UINT8 PAUSE_LETTER = '.';

inline constexpr STROKE STROKES[] = {
    {'^', KEY_UP, "\x1B[A"},       {'v', KEY_DOWN, "\x1B[B"},
    {'<', KEY_LEFT, "\x1B[D"},     {'>', KEY_RIGHT, "\x1B[C"},
    {'P', KEY_PAGE_UP, "\x1B[5~"}, {'N', KEY_PAGE_DOWN, "\x1B[6~"},
    {'D', KEY_F9, "\x1B[20~"},     {'S', KEY_F10, "\x1B[21~"},
    {'E', KEY_ENTER, "\r"},        {'X', KEY_ESC, "\x1B"},
    {' ', KEY_SPACE, " "},         {'B', KEY_BACKSPACE, "\b"},
    {'+', CharKey(u'+'), "+"},     {'-', CharKey(u'-'), "-"},
    {'y', CharKey(u'y'), "y"},     {'n', CharKey(u'n'), "n"},
    {'0', CharKey(u'0'), "0"},     {'9', CharKey(u'9'), "9"},
    {'f', CharKey(u'f'), "f"},     {'W', CharKey(WIDE_CHAR), "\uFFF1"},
    {PAUSE_LETTER, {}, ""},
};

// More keys than these find no more, and take longer.
inline constexpr UINTN MAX_STROKES = 48;

inline std::vector<STROKE> StrokesOf(Bytes Letters) {
  std::vector<STROKE> Strokes;
  for (const UINT8 Letter : Letters.first(std::min(Letters.size(), MAX_STROKES))) {
    const STROKE* Named = std::ranges::find(STROKES, Letter, &STROKE::Letter);
    Strokes.push_back(Named != std::end(STROKES) ? *Named : STROKES[Letter % std::size(STROKES)]);
  }
  return Strokes;
}

}  // namespace Fuzz
