// The clock's registers and memory behind ports 0x70 and 0x71, as plain bytes that start out zero. No time passes.
#pragma once

#include <Library/CmosLib.h>

#include "Host/Machine.h"

inline std::array<UINT8, 128> gCmos;

inline void AttachCmos() {
  static UINTN Index;
  Host::gMachine.AttachPorts(CMOS_INDEX_PORT, 1, {}, [](UINT16, UINTN, UINT32 Value) { Index = Value % gCmos.size(); });
  Host::gMachine.AttachPorts(
      CMOS_DATA_PORT, 1, [](UINT16, UINTN) { return gCmos[Index]; },
      [](UINT16, UINTN, UINT32 Value) { gCmos[Index] = static_cast<UINT8>(Value); });
}
