// Dynamic settings in the pre-memory phase. There is no fallback: every failure is an assertion.
#pragma once

#include <Ppi/Pcd.h>

const PCD_SERVICE_PPI* LocatePcdPpi();

// Returns Value.
UINT64 PcdSetUint64(UINTN TokenNumber, UINT64 Value);
