// Access to memory and I/O space through the services table.
#pragma once

#include <Pi/PeiServices.h>

template <typename T>
using EFI_PEI_CPU_IO_READ = T (*)(EFI_PEI_SERVICES** PeiServices, const EFI_PEI_CPU_IO_PPI* This, UINT64 Address);
template <typename T>
using EFI_PEI_CPU_IO_WRITE = void (*)(EFI_PEI_SERVICES** PeiServices, const EFI_PEI_CPU_IO_PPI* This, UINT64 Address,
                                      T Data);
using EFI_PEI_CPU_IO_TRANSFER = EFI_STATUS (*)(EFI_PEI_SERVICES** PeiServices, const EFI_PEI_CPU_IO_PPI* This,
                                               UINT32 Width, UINT64 Address, UINTN Count, void* Buffer);

struct EFI_PEI_CPU_IO_PPI_ACCESS {
  EFI_PEI_CPU_IO_TRANSFER Read;
  EFI_PEI_CPU_IO_TRANSFER Write;
};

struct EFI_PEI_CPU_IO_PPI {
  EFI_PEI_CPU_IO_PPI_ACCESS Mem;
  EFI_PEI_CPU_IO_PPI_ACCESS Io;
  EFI_PEI_CPU_IO_READ<UINT8> IoRead8;
  EFI_PEI_CPU_IO_READ<UINT16> IoRead16;
  EFI_PEI_CPU_IO_READ<UINT32> IoRead32;
  EFI_PEI_CPU_IO_READ<UINT64> IoRead64;
  EFI_PEI_CPU_IO_WRITE<UINT8> IoWrite8;
  EFI_PEI_CPU_IO_WRITE<UINT16> IoWrite16;
  EFI_PEI_CPU_IO_WRITE<UINT32> IoWrite32;
  EFI_PEI_CPU_IO_WRITE<UINT64> IoWrite64;
  EFI_PEI_CPU_IO_READ<UINT8> MemRead8;
  EFI_PEI_CPU_IO_READ<UINT16> MemRead16;
  EFI_PEI_CPU_IO_READ<UINT32> MemRead32;
  EFI_PEI_CPU_IO_READ<UINT64> MemRead64;
  EFI_PEI_CPU_IO_WRITE<UINT8> MemWrite8;
  EFI_PEI_CPU_IO_WRITE<UINT16> MemWrite16;
  EFI_PEI_CPU_IO_WRITE<UINT32> MemWrite32;
  EFI_PEI_CPU_IO_WRITE<UINT64> MemWrite64;
};
static_assert(sizeof(EFI_PEI_CPU_IO_PPI) == 20 * sizeof(void*));
