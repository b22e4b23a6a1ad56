// Quennet, the platform module of the pre-memory phase: it finds the virtual machine's memory, installs the part that
// the phase itself will use, and describes the address space to the driver phase.
#pragma once

#include <Pi/PeiServices.h>

namespace Quennet {

// The volume that the reset code has put into RAM.
inline FIXED UINT32 PcdFirmwareVolumeBase = 0x0080'0000;
inline FIXED UINT32 PcdFirmwareVolumeSize = 0x0060'0000;

inline FIXED UINT32 PcdVariableStoreUnitSize = 0x1'0000;
inline FIXED UINT32 PcdLocalApicBase = 0xFEE0'0000;

// Between these lie the display's window and the option ROMs instead of RAM.
inline constexpr UINT64 LEGACY_HOLE_START = 640_KiB;
inline constexpr UINT64 LEGACY_HOLE_END = 1_MiB;

inline constexpr UINT64 HIGH_MEMORY_BASE = 4_GiB;
inline constexpr UINT64 MMIO_HOLE_END = 0xFC00'0000;

EFI_STATUS PlatformModuleEntry(EFI_PEI_FILE_HANDLE FileHandle, EFI_PEI_SERVICES** PeiServices);

// Installs permanent memory, publishes all RAM and makes it cacheable. Returns the top of the RAM below 4 GiB.
UINT64 MemDetect();
UINT64 HighMemorySizeRead();

// Under Xen, registers hypercall pages and publishes them. Otherwise EFI_NOT_FOUND.
EFI_STATUS XenProbe();

}  // namespace Quennet
