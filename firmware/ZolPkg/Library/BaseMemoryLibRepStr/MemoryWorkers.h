// The unchecked loops behind BaseMemoryLib.h.
#pragma once

#include <Base.h>

// Repeats the bytes of Pattern from Buffer on.
void FillWorker(UINT8* Buffer, UINTN Length, UINT64 Pattern);
void CopyWorker(UINT8* Destination, const UINT8* Source, UINTN Length);
INTN CompareWorker(const UINT8* Destination, const UINT8* Source, UINTN Length);
bool EqualWorker(const UINT8* Left, const UINT8* Right, UINTN Length);
