// Reads a kernel's pieces from fw_cfg to where its boot protocol wants them, and starts it.

#include "PlatformBdsLib/QemuKernel.h"

#include <Library/DebugLib.h>
#include <Library/FwCfgLib.h>
#include <Library/LoadLinuxLib.h>

namespace {

struct PIECE {
  FW_CFG_ITEM DataItem;
  UINTN Size;
  LoaderPages Pages{};

  static PIECE Measure(FW_CFG_ITEM SizeItem, FW_CFG_ITEM DataItem) {
    FwCfgSelect(SizeItem);
    return {DataItem, FwCfgRead64()};
  }

  void Read() const {
    FwCfgSelect(DataItem);
    FwCfgRead(Size, Pages.get());
  }

  void ReadAndReport(const CHAR8* SizeName, const CHAR8* ImageName) const {
    DEBUG(ERRLVL_INFO, "%a size: 0x%x\n", SizeName, Size);
    DEBUG(ERRLVL_INFO, "Reading %a image ...", ImageName);
    Read();
    DEBUG(ERRLVL_INFO, " [done]\n");
  }
};

EFI_STATUS LoadSetup(PIECE& Setup) {
  Setup.Pages = AllocateSetupPages(SizeToPages(Setup.Size));
  if (!Setup.Pages) {
    DEBUG(ERRLVL_ERROR, "Unable to allocate memory for kernel setup!\n");
    return EFI_OUT_OF_RESOURCES;
  }
  Setup.ReadAndReport("Setup", "kernel setup");
  return KernelSetupValidate(Setup.Pages.get(), Setup.Size);
}

EFI_STATUS LoadKernel(PIECE& Kernel, const void* KernelSetup) {
  const UINTN MemorySize = KernelMemorySize(KernelSetup, Kernel.Size);
  if (MemorySize == 0) {
    return EFI_UNSUPPORTED;
  }
  // Nothing obliges the header to ask for as much as the file holds.
  Kernel.Pages = AllocateKernelPages(KernelSetup, SizeToPages(std::max(MemorySize, Kernel.Size)));
  if (!Kernel.Pages) {
    DEBUG(ERRLVL_ERROR, "Unable to allocate memory for kernel!\n");
    return EFI_OUT_OF_RESOURCES;
  }
  Kernel.ReadAndReport("Kernel", "kernel");
  return EFI_SUCCESS;
}

EFI_STATUS LoadCommandLine(PIECE& CommandLine, void* KernelSetup) {
  if (CommandLine.Size != 0) {
    CommandLine.Pages = AllocateCommandLinePages(SizeToPages(CommandLine.Size));
    if (!CommandLine.Pages) {
      return EFI_OUT_OF_RESOURCES;
    }
    CommandLine.Read();
  }
  return SetKernelCommandLine(KernelSetup, static_cast<const CHAR8*>(CommandLine.Pages.get()));
}

EFI_STATUS LoadInitrd(PIECE& Initrd, void* KernelSetup) {
  if (Initrd.Size != 0) {
    Initrd.Pages = AllocateInitrdPages(KernelSetup, SizeToPages(Initrd.Size));
    if (!Initrd.Pages) {
      return EFI_OUT_OF_RESOURCES;
    }
    Initrd.ReadAndReport("Initrd", "initrd");
  }
  return SetKernelInitrd(KernelSetup, Initrd.Pages.get(), Initrd.Size);
}

}  // namespace

EFI_STATUS KernelBootFromFwCfg() {
  if (!FwCfgIsPresent()) {
    return EFI_NOT_FOUND;
  }
  PIECE Kernel = PIECE::Measure(FW_CFG_KERNEL_SIZE, FW_CFG_KERNEL_DATA);
  PIECE Setup = PIECE::Measure(FW_CFG_SETUP_SIZE, FW_CFG_SETUP_DATA);
  if (Kernel.Size == 0 || Setup.Size == 0) {
    DEBUG(ERRLVL_INFO, "qemu -kernel was not used.\n");
    return EFI_NOT_FOUND;
  }
  RETURN_IF_ERROR(LoadSetup(Setup));
  RETURN_IF_ERROR(LoadKernel(Kernel, Setup.Pages.get()));

  PIECE CommandLine = PIECE::Measure(FW_CFG_COMMAND_LINE_SIZE, FW_CFG_COMMAND_LINE_DATA);
  RETURN_IF_ERROR(LoadCommandLine(CommandLine, Setup.Pages.get()));
  PIECE Initrd = PIECE::Measure(FW_CFG_INITRD_SIZE, FW_CFG_INITRD_DATA);
  RETURN_IF_ERROR(LoadInitrd(Initrd, Setup.Pages.get()));

  return StartLinuxKernel(Kernel.Pages.get(), Setup.Pages.get());
}
