// A processor with memory-type range registers, and an account of them that owes nothing to the library under test.
#pragma once

#include <Base.h>

// Gives the host machine QEMU's eight pairs and 40 address bits.
void EquipRangeRegisters();

// The type that the processor would give an address.
UINT32 ProcessorCacheTypeAt(UINT64 Address);

UINTN ProgrammedPairCount();
