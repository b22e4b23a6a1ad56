// The descriptor tables with which a kernel is entered.
#pragma once

#include <Library/MemoryAllocationLib.h>

// A GDT in memory that the kernel leaves alone. It has to be made while there are boot services.
PoolPtr<void> KernelGdtPrepare();

// Leaves no interrupt table, so interrupts must be off.
void KernelDescriptorTablesLoad(const void* Gdt);
