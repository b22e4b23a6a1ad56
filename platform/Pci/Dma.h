// The DMA members of the PCI I/O protocol. Devices are taken to reach only the first 4 GiB.
#pragma once

#include <Protocol/PciIo.h>

namespace Pci {

EFI_STATUS DmaMap(EFI_PCI_IO_PROTOCOL* This, EFI_PCI_IO_PROTOCOL_OPERATION Operation, void* HostAddress,
                  UINTN* NumberOfBytes, EFI_PHYSICAL_ADDRESS* DeviceAddress, void** Mapping);
EFI_STATUS DmaUnmap(EFI_PCI_IO_PROTOCOL* This, void* Mapping);
EFI_STATUS DmaAllocate(EFI_PCI_IO_PROTOCOL* This, EFI_ALLOCATE_TYPE Type, EFI_MEMORY_TYPE MemoryType, UINTN Pages,
                       void** HostAddress, UINT64 Attributes);
EFI_STATUS DmaFree(EFI_PCI_IO_PROTOCOL* This, UINTN Pages, void* HostAddress);

}  // namespace Pci
