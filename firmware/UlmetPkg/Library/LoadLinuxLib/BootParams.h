// Describing the machine in the kernel's zero page.
#pragma once

#include <IndustryStandard/LinuxBoot.h>

// The zero page keeps addresses as one or two 32-bit fields.
inline UINT32 LowHalfOf(const void* Pointer) {
  return static_cast<UINT32>(AddressOf(Pointer));
}
inline UINT32 HighHalfOf(const void* Pointer) {
  return static_cast<UINT32>(AddressOf(Pointer) >> 32);
}

// Keeps only the setup header, and adds the screen and the memory. On success boot services have ended.
EFI_STATUS BootParamsSetup(const void* KernelStart, LINUX_BOOT_PARAMS& BootParams);
