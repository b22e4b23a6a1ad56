// I/O ports. A wide access needs an aligned port, and whatever writes returns the value written.
#pragma once

#include <Base.h>

UINT8 PortRead8(UINTN Port);
UINT16 PortRead16(UINTN Port);
UINT32 PortRead32(UINTN Port);
UINT8 PortWrite8(UINTN Port, UINT8 Value);
UINT16 PortWrite16(UINTN Port, UINT16 Value);
UINT32 PortWrite32(UINTN Port, UINT32 Value);

UINT8 PortOr8(UINTN Port, UINT8 OrData);
UINT16 PortOr16(UINTN Port, UINT16 OrData);
UINT32 PortAndThenOr32(UINTN Port, UINT32 AndData, UINT32 OrData);
