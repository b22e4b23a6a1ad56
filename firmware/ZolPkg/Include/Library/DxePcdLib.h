// The dynamic platform settings of the driver phase. A missing protocol or a refused write is an assertion.
#pragma once

#include <Protocol/Pcd.h>

PCD_SERVICE_PROTOCOL* PcdProtocolGet();

UINT16 PcdTokenGet16(UINTN TokenNumber);
BOOLEAN PcdTokenGetBool(UINTN TokenNumber);

// Each returns the value that it was given.
UINT16 PcdTokenSet16(UINTN TokenNumber, UINT16 Value);
UINT64 PcdTokenSet64(UINTN TokenNumber, UINT64 Value);
BOOLEAN PcdTokenSetBool(UINTN TokenNumber, BOOLEAN Value);
