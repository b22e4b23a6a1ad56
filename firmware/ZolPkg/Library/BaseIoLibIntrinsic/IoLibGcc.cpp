// Checked port access.

#include <Library/DebugLib.h>
#include <Library/Hardware.h>
#include <Library/IoLib.h>

UINT8 PortRead8(UINTN Port) {
  return PortReadRaw8(Port);
}

UINT16 PortRead16(UINTN Port) {
  ASSERT((Port & 1) == 0);
  return PortReadRaw16(Port);
}

UINT32 PortRead32(UINTN Port) {
  ASSERT((Port & 3) == 0);
  return PortReadRaw32(Port);
}

UINT8 PortWrite8(UINTN Port, UINT8 Value) {
  PortWriteRaw8(Port, Value);
  return Value;
}

UINT16 PortWrite16(UINTN Port, UINT16 Value) {
  ASSERT((Port & 1) == 0);
  PortWriteRaw16(Port, Value);
  return Value;
}

UINT32 PortWrite32(UINTN Port, UINT32 Value) {
  ASSERT((Port & 3) == 0);
  PortWriteRaw32(Port, Value);
  return Value;
}

UINT8 PortOr8(UINTN Port, UINT8 OrData) {
  return PortWrite8(Port, PortRead8(Port) | OrData);
}
UINT16 PortOr16(UINTN Port, UINT16 OrData) {
  return PortWrite16(Port, PortRead16(Port) | OrData);
}

UINT32 PortAndThenOr32(UINTN Port, UINT32 AndData, UINT32 OrData) {
  return PortWrite32(Port, (PortRead32(Port) & AndData) | OrData);
}
