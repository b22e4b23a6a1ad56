// What the path of a terminal says about the far end: which characters it shows and which keys it sends.
#pragma once

#include <Base.h>

namespace Console {

// In the order of TerminalTypeGuid.
enum class TerminalType : UINT8 { PcAnsi, Vt100, Vt100Plus, VtUtf8 };

// A VT100 knows no character beyond ASCII, and neither does its extension.
constexpr bool ShowsOnlyAscii(TerminalType Type) {
  return Type == TerminalType::Vt100 || Type == TerminalType::Vt100Plus;
}

// These send Esc and one character for the keys that a VT100 lacks.
constexpr bool SendsPlusKeys(TerminalType Type) {
  return Type == TerminalType::Vt100Plus || Type == TerminalType::VtUtf8;
}

}  // namespace Console
