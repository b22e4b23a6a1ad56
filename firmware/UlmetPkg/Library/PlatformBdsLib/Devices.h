// Finding the machine's devices and visiting them.
#pragma once

#include <IndustryStandard/Pci.h>
#include <Library/ProtocolLib.h>
#include <Protocol/PciIo.h>

// Makes a handle for every function on the root bus, and starts no driver on them.
EFI_STATUS ConnectPciRootBridge();

// Calls `Callback(Handle, Interface)` for each handle with the protocol, whatever it answers for the others.
template <typename Protocol, typename Visitor>
EFI_STATUS ForEachProtocolInstance(const Visitor& Callback) {
  const HandlesWith<Protocol> Instances;
  for (const auto [Handle, Interface] : Instances) {
    Callback(Handle, Interface);
  }
  return Instances.Status();
}

using PCI_DEVICE_CALLBACK = EFI_STATUS (*)(EFI_HANDLE Handle, EFI_PCI_IO_PROTOCOL* PciIo,
                                           const PCI_CONFIG_HEADER& Header);

// Passes over a function whose header cannot be read.
EFI_STATUS ForEachPciDevice(PCI_DEVICE_CALLBACK Callback);
