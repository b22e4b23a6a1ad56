// How a driver reads the configuration space of its function.
#pragma once

#include <IndustryStandard/Pci.h>
#include <Protocol/PciIo.h>

// Zeros when the range cannot be read.
template <typename T>
T ReadConfig(EFI_PCI_IO_PROTOCOL& PciIo, UINT32 Offset) {
  constexpr bool IN_WORDS = sizeof(T) % sizeof(UINT32) == 0;
  T Value{};
  PciIo.Pci.Read(&PciIo, IN_WORDS ? EfiPciIoWidthUint32 : EfiPciIoWidthUint8, Offset,
                 IN_WORDS ? sizeof(T) / sizeof(UINT32) : sizeof(T), &Value);
  return Value;
}

inline PCI_CLASS_CODE ClassOf(EFI_PCI_IO_PROTOCOL& PciIo) {
  return ReadConfig<PCI_CLASS_CODE>(PciIo, PCI_CLASS_CODE_OFFSET);
}
