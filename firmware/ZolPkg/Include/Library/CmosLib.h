// The registers of the battery-backed clock and its memory. An access takes two ports, and must not be interrupted by
// another.
#pragma once

#include <Library/IoLib.h>

inline constexpr UINT16 CMOS_INDEX_PORT = 0x70;
inline constexpr UINT16 CMOS_DATA_PORT = 0x71;

inline UINT8 CmosByteRead(UINT8 Index) {
  PortWrite8(CMOS_INDEX_PORT, Index);
  return PortRead8(CMOS_DATA_PORT);
}

inline UINT8 CmosByteWrite(UINT8 Index, UINT8 Value) {
  PortWrite8(CMOS_INDEX_PORT, Index);
  return PortWrite8(CMOS_DATA_PORT, Value);
}
