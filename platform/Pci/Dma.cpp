// Memory that a device can reach is used where it lies; any other goes through a bounce buffer.
#include "Pci/Dma.h"

#include <Library/MemoryAllocationLib.h>
#include <Library/ServiceTables.h>

namespace Pci {
namespace {

// The first address out of reach, so a range may end at it and the highest usable byte is
// 0xFFFFFFFF.
constexpr UINT64 DMA_LIMIT = 4_GiB;

// A mapping is one of these, or null when no copy was needed.
struct BOUNCE {
  // The caller's own range. Its size also gives the page count when the copy is freed.
  MutableBytes Host;
  void* Low;
  bool DeviceWrites;
};

}  // namespace

EFI_STATUS DmaMap(EFI_PCI_IO_PROTOCOL* This, EFI_PCI_IO_PROTOCOL_OPERATION Operation, void* HostAddress,
                  UINTN* NumberOfBytes, EFI_PHYSICAL_ADDRESS* DeviceAddress, void** Mapping) {
  if (Operation > EfiPciIoOperationBusMasterCommonBuffer || HostAddress == nullptr || NumberOfBytes == nullptr ||
      DeviceAddress == nullptr || Mapping == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  // The whole range has to lie below the limit: a buffer that begins under 4 GiB and crosses it is
  // bounced as well.
  if (RangeFits(AddressOf(HostAddress), *NumberOfBytes, DMA_LIMIT)) {
    *DeviceAddress = AddressOf(HostAddress);
    *Mapping = nullptr;
    return EFI_SUCCESS;
  }
  // Both sides use a common buffer at the same time, and copies made only at map and unmap could
  // not keep two buffers in step.
  if (Operation == EfiPciIoOperationBusMasterCommonBuffer) {
    return EFI_UNSUPPORTED;
  }

  PoolPtr<BOUNCE> Bounce = PoolNew<BOUNCE>(MutableBytesAt(HostAddress, *NumberOfBytes), nullptr,
                                           Operation == EfiPciIoOperationBusMasterWrite);
  if (!Bounce) {
    return EFI_OUT_OF_RESOURCES;
  }
  RETURN_IF_ERROR(
      DmaAllocate(This, AllocateAnyPages, EfiBootServicesData, SizeToPages(*NumberOfBytes), &Bounce->Low, 0));
  // Data for the device must be in place before it starts; data from the device is copied back in
  // DmaUnmap.
  if (!Bounce->DeviceWrites) {
    CopyMem(Bounce->Low, HostAddress, *NumberOfBytes);
  }
  *DeviceAddress = AddressOf(Bounce->Low);
  *Mapping = Bounce.release();
  return EFI_SUCCESS;
}

// Takes back the record that DmaMap released, and frees it on return. A null mapping had no copy,
// so nothing is left to do.
EFI_STATUS DmaUnmap(EFI_PCI_IO_PROTOCOL* This, void* Mapping) {
  const PoolPtr<BOUNCE> Bounce{static_cast<BOUNCE*>(Mapping)};
  if (!Bounce) {
    return EFI_SUCCESS;
  }
  if (Bounce->DeviceWrites) {
    CopyMem(Bounce->Host.data(), Bounce->Low, Bounce->Host.size());
  }
  // The record is still alive while these arguments are read, as it is destroyed only after the
  // call.
  return DmaFree(This, SizeToPages(Bounce->Host.size()), Bounce->Low);
}

EFI_STATUS DmaAllocate(EFI_PCI_IO_PROTOCOL* /*This*/, EFI_ALLOCATE_TYPE /*Type*/, EFI_MEMORY_TYPE MemoryType,
                       UINTN Pages, void** HostAddress, UINT64 /*Attributes*/) {
  if (HostAddress == nullptr || (MemoryType != EfiBootServicesData && MemoryType != EfiRuntimeServicesData)) {
    return EFI_INVALID_PARAMETER;
  }
  // With AllocateMaxAddress this is the highest acceptable address on the way in and the start of
  // the pages on the way out.
  EFI_PHYSICAL_ADDRESS Address = DMA_LIMIT - 1;
  RETURN_IF_ERROR(gBS->AllocatePages(AllocateMaxAddress, MemoryType, Pages, &Address));
  *HostAddress = PointerTo(Address);
  return EFI_SUCCESS;
}

EFI_STATUS DmaFree(EFI_PCI_IO_PROTOCOL* /*This*/, UINTN Pages, void* HostAddress) {
  return gBS->FreePages(AddressOf(HostAddress), Pages);
}

}  // namespace Pci
