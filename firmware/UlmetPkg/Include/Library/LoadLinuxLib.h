// Starting a Linux kernel through its 64-bit boot protocol.
//
// KernelSetup is the first part of the kernel's file, in pages from AllocateSetupPages. It becomes the zero page.
#pragma once

#include <Library/MemoryAllocationLib.h>

struct PagesDeleter {
  UINTN Pages = 0;

  void operator()(void* Buffer) const { PagesFree(Buffer, Pages); }
};

// Null when no place within the protocol's limits is free, or KernelSetup is not valid.
using LoaderPages = std::unique_ptr<void, PagesDeleter>;

// Unsupported unless it is that of a 64-bit kernel with protocol 2.05 or later.
EFI_STATUS KernelSetupValidate(const void* KernelSetup, UINTN KernelSetupSize);

// What the kernel needs to unpack itself; 0 when KernelSetup is not valid.
UINTN KernelMemorySize(const void* KernelSetup, UINTN KernelSize);

LoaderPages AllocateSetupPages(UINTN Pages);
LoaderPages AllocateKernelPages(const void* KernelSetup, UINTN Pages);
LoaderPages AllocateCommandLinePages(UINTN Pages);
LoaderPages AllocateInitrdPages(const void* KernelSetup, UINTN Pages);

// Null stands for none.
EFI_STATUS SetKernelCommandLine(void* KernelSetup, const CHAR8* CommandLine);
EFI_STATUS SetKernelInitrd(void* KernelSetup, const void* Initrd, UINTN InitrdSize);

// Exits boot services and enters the kernel. Returns only when it cannot.
EFI_STATUS StartLinuxKernel(void* Kernel, void* KernelSetup);
