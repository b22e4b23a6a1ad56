// One PCI function, as the PCI I/O protocol presents it.
#pragma once

#include <IndustryStandard/Pci.h>
#include <Library/PciLib.h>
#include <Protocol/PciIo.h>

namespace Pci {

struct BAR {
  UINT64 Size;  // 0 when the function has no such BAR
  UINT32 Base;  // 0 while it has no address
  bool IsIo;
};

struct FUNCTION : EFI_PCI_IO_PROTOCOL {
  FUNCTION(UINT8 Device, UINT8 Number);

  [[nodiscard]] UINTN Register(UINTN Offset) const { return PciAddress(0, Device, Number, Offset); }
  [[nodiscard]] UINTN BarRegister(UINTN Index) const { return Register(PCI_BAR_OFFSET + Index * sizeof(UINT32)); }

  UINT8 Device;
  UINT8 Number;
  std::array<BAR, PCI_BAR_COUNT> Bars{};
};

}  // namespace Pci
