// Checks a kernel's setup header, places its pieces in memory, and enters it.

#include <Library/DebugLib.h>
#include <Library/Hardware.h>
#include <Library/LoadLinuxLib.h>
#include <Library/ServiceTables.h>

#include "LoadLinuxLib/BootParams.h"
#include "LoadLinuxLib/LinuxGdt.h"

namespace {

// The first versions of the protocol whose header has these fields, or can be relied on for them.
constexpr UINT16 VERSION_WITH_ALIGNMENT = 0x0205;
constexpr UINT16 VERSION_WITH_INIT_SIZE = 0x020B;
constexpr UINT16 VERSION_WITH_XLOAD_FLAGS = 0x020C;

// The zero page is cleared behind the header, after the loader has written these fields into it.
constexpr UINTN END_OF_WRITTEN_FIELDS = offsetof(LINUX_BOOT_PARAMS, CommandLine) + sizeof(UINT32);

// The guess for a kernel that does not say how large it is when unpacked.
constexpr UINTN UNPACKED_SIZE_FACTOR = 3;

constexpr EFI_PHYSICAL_ADDRESS SETUP_LIMIT = 1_GiB;
constexpr EFI_PHYSICAL_ADDRESS COMMAND_LINE_LIMIT = 640_KiB;
constexpr UINTN KERNEL_PLACES = 511;

const LINUX_BOOT_PARAMS& ParamsOf(const void* KernelSetup) {
  return *static_cast<const LINUX_BOOT_PARAMS*>(KernelSetup);
}

LINUX_BOOT_PARAMS& ParamsOf(void* KernelSetup) {
  return *static_cast<LINUX_BOOT_PARAMS*>(KernelSetup);
}

EFI_STATUS KernelSetupQuickCheck(const void* KernelSetup) {
  return KernelSetupValidate(KernelSetup, sizeof(LINUX_BOOT_PARAMS));
}

LoaderPages AllocateLoaderPages(EFI_ALLOCATE_TYPE Type, EFI_PHYSICAL_ADDRESS Address, UINTN Pages) {
  if (EFI_ERROR(gBS->AllocatePages(Type, EfiLoaderData, Pages, &Address))) {
    return nullptr;
  }
  return {PointerTo(Address), {Pages}};
}

[[noreturn]] void KernelEntryJump(const void* Kernel, void* BootParams) {
  CallKernel(AddressOf(Kernel) + LINUX_64_BIT_ENTRY_OFFSET, BootParams);
}

}  // namespace

EFI_STATUS KernelSetupValidate(const void* KernelSetup, UINTN KernelSetupSize) {
  if (KernelSetup == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if (KernelSetupSize < sizeof(LINUX_BOOT_PARAMS)) {
    return EFI_UNSUPPORTED;
  }
  const LINUX_BOOT_PARAMS& Params = ParamsOf(KernelSetup);
  const bool IsLinux = Params.BootFlag == LINUX_BOOT_FLAG && Params.HeaderMagic == LINUX_HEADER_MAGIC;
  const bool Is32BitOnly =
      Params.Version >= VERSION_WITH_XLOAD_FLAGS && (Params.XLoadFlags & LINUX_XLOAD_KERNEL_64) == 0;
  const bool HoldsWrittenFields = LinuxHeaderEnd(Params) >= END_OF_WRITTEN_FIELDS;
  const bool Supported = IsLinux && Params.Version >= VERSION_WITH_ALIGNMENT && !Is32BitOnly && HoldsWrittenFields;
  return Supported ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

UINTN KernelMemorySize(const void* KernelSetup, UINTN KernelSize) {
  if (EFI_ERROR(KernelSetupQuickCheck(KernelSetup))) {
    return 0;
  }
  const LINUX_BOOT_PARAMS& Params = ParamsOf(KernelSetup);
  return Params.Version >= VERSION_WITH_INIT_SIZE ? Params.InitSize : UNPACKED_SIZE_FACTOR * KernelSize;
}

LoaderPages AllocateSetupPages(UINTN Pages) {
  return AllocateLoaderPages(AllocateMaxAddress, SETUP_LIMIT, Pages);
}

LoaderPages AllocateKernelPages(const void* KernelSetup, UINTN Pages) {
  if (EFI_ERROR(KernelSetupQuickCheck(KernelSetup))) {
    return nullptr;
  }
  const UINT32 Step = 2 * ParamsOf(KernelSetup).KernelAlignment;
  for (UINTN Place = 1; Place <= KERNEL_PLACES; ++Place) {
    if (LoaderPages Kernel = AllocateLoaderPages(AllocateAddress, Place * Step, Pages)) {
      return Kernel;
    }
  }
  return nullptr;
}

LoaderPages AllocateCommandLinePages(UINTN Pages) {
  return AllocateLoaderPages(AllocateMaxAddress, COMMAND_LINE_LIMIT, Pages);
}

LoaderPages AllocateInitrdPages(const void* KernelSetup, UINTN Pages) {
  if (EFI_ERROR(KernelSetupQuickCheck(KernelSetup))) {
    return nullptr;
  }
  return AllocateLoaderPages(AllocateMaxAddress, ParamsOf(KernelSetup).InitrdAddressMax, Pages);
}

EFI_STATUS SetKernelCommandLine(void* KernelSetup, const CHAR8* CommandLine) {
  RETURN_IF_ERROR(KernelSetupQuickCheck(KernelSetup));
  ParamsOf(KernelSetup).CommandLine = LowHalfOf(CommandLine);
  return EFI_SUCCESS;
}

EFI_STATUS SetKernelInitrd(void* KernelSetup, const void* Initrd, UINTN InitrdSize) {
  RETURN_IF_ERROR(KernelSetupQuickCheck(KernelSetup));
  ParamsOf(KernelSetup).RamDiskImage = LowHalfOf(Initrd);
  ParamsOf(KernelSetup).RamDiskSize = static_cast<UINT32>(InitrdSize);
  return EFI_SUCCESS;
}

EFI_STATUS StartLinuxKernel(void* Kernel, void* KernelSetup) {
  RETURN_IF_ERROR(KernelSetupQuickCheck(KernelSetup));
  PoolPtr<void> Gdt = KernelGdtPrepare();
  RETURN_IF_ERROR(BootParamsSetup(Kernel, ParamsOf(KernelSetup)));

  DEBUG(ERRLVL_INFO, "Jumping to kernel\n");
  InterruptsDisable();
  KernelDescriptorTablesLoad(Gdt.release());
  KernelEntryJump(Kernel, KernelSetup);
}
