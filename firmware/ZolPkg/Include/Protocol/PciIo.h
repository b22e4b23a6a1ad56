// The UEFI PCI I/O protocol: one PCI function's configuration space, address ranges and DMA.
#pragma once

#include <Uefi/Memory.h>

// The low two bits give an element's size. "Fifo" keeps the device address fixed, "Fill" the buffer address.
enum EFI_PCI_IO_PROTOCOL_WIDTH : UINT32 {
  EfiPciIoWidthUint8,
  EfiPciIoWidthUint16,
  EfiPciIoWidthUint32,
  EfiPciIoWidthUint64,
  EfiPciIoWidthFifoUint8,
  EfiPciIoWidthFifoUint16,
  EfiPciIoWidthFifoUint32,
  EfiPciIoWidthFifoUint64,
  EfiPciIoWidthFillUint8,
  EfiPciIoWidthFillUint16,
  EfiPciIoWidthFillUint32,
  EfiPciIoWidthFillUint64,
};

// Named from the device's side: it reads memory in a bus-master read.
enum EFI_PCI_IO_PROTOCOL_OPERATION : UINT32 {
  EfiPciIoOperationBusMasterRead,
  EfiPciIoOperationBusMasterWrite,
  EfiPciIoOperationBusMasterCommonBuffer,
};

enum EFI_PCI_IO_PROTOCOL_ATTRIBUTE_OPERATION : UINT32 {
  EfiPciIoAttributeOperationGet,
  EfiPciIoAttributeOperationSet,
  EfiPciIoAttributeOperationEnable,
  EfiPciIoAttributeOperationDisable,
  EfiPciIoAttributeOperationSupported,
};

inline constexpr UINT64 EFI_PCI_IO_ATTRIBUTE_IO = 0x100;
inline constexpr UINT64 EFI_PCI_IO_ATTRIBUTE_MEMORY = 0x200;
inline constexpr UINT64 EFI_PCI_IO_ATTRIBUTE_BUS_MASTER = 0x400;
inline constexpr UINT64 EFI_PCI_DEVICE_ENABLE =
    EFI_PCI_IO_ATTRIBUTE_IO | EFI_PCI_IO_ATTRIBUTE_MEMORY | EFI_PCI_IO_ATTRIBUTE_BUS_MASTER;

struct EFI_PCI_IO_PROTOCOL {
  static constexpr EFI_GUID Guid = "4CF5B200-68B8-4CA5-9EEC-B23E3F50029A"_guid;

  using WIDTH = EFI_PCI_IO_PROTOCOL_WIDTH;
  using POLL = EFI_STATUS (*)(EFI_PCI_IO_PROTOCOL* This, WIDTH Width, UINT8 BarIndex, UINT64 Offset, UINT64 Mask,
                              UINT64 Value, UINT64 Delay, UINT64* Result);

  struct BAR_ACCESS {
    EFI_STATUS (*Read)(EFI_PCI_IO_PROTOCOL* This, WIDTH Width, UINT8 BarIndex, UINT64 Offset, UINTN Count,
                       void* Buffer);
    EFI_STATUS (*Write)(EFI_PCI_IO_PROTOCOL* This, WIDTH Width, UINT8 BarIndex, UINT64 Offset, UINTN Count,
                        const void* Buffer);
  };

  struct CONFIG_ACCESS {
    EFI_STATUS (*Read)(EFI_PCI_IO_PROTOCOL* This, WIDTH Width, UINT32 Offset, UINTN Count, void* Buffer);
    EFI_STATUS (*Write)(EFI_PCI_IO_PROTOCOL* This, WIDTH Width, UINT32 Offset, UINTN Count, const void* Buffer);
  };

  POLL PollMem;
  POLL PollIo;
  BAR_ACCESS Mem;
  BAR_ACCESS Io;
  CONFIG_ACCESS Pci;
  EFI_STATUS (*CopyMem)(EFI_PCI_IO_PROTOCOL* This, WIDTH Width, UINT8 DestinationBar, UINT64 DestinationOffset,
                        UINT8 SourceBar, UINT64 SourceOffset, UINTN Count);
  EFI_STATUS (*Map)(EFI_PCI_IO_PROTOCOL* This, EFI_PCI_IO_PROTOCOL_OPERATION Operation, void* HostAddress,
                    UINTN* NumberOfBytes, EFI_PHYSICAL_ADDRESS* DeviceAddress, void** Mapping);
  EFI_STATUS (*Unmap)(EFI_PCI_IO_PROTOCOL* This, void* Mapping);
  EFI_STATUS (*AllocateBuffer)(EFI_PCI_IO_PROTOCOL* This, EFI_ALLOCATE_TYPE Type, EFI_MEMORY_TYPE MemoryType,
                               UINTN Pages, void** HostAddress, UINT64 Attributes);
  EFI_STATUS (*FreeBuffer)(EFI_PCI_IO_PROTOCOL* This, UINTN Pages, void* HostAddress);
  EFI_STATUS (*Flush)(EFI_PCI_IO_PROTOCOL* This);
  EFI_STATUS (*GetLocation)(EFI_PCI_IO_PROTOCOL* This, UINTN* Segment, UINTN* Bus, UINTN* Device, UINTN* Function);
  EFI_STATUS (*Attributes)(EFI_PCI_IO_PROTOCOL* This, EFI_PCI_IO_PROTOCOL_ATTRIBUTE_OPERATION Operation,
                           UINT64 Attributes, UINT64* Result);
  EFI_STATUS (*GetBarAttributes)(EFI_PCI_IO_PROTOCOL* This, UINT8 BarIndex, UINT64* Supports, void** Resources);
  EFI_STATUS (*SetBarAttributes)(EFI_PCI_IO_PROTOCOL* This, UINT64 Attributes, UINT8 BarIndex, UINT64* Offset,
                                 UINT64* Length);
  UINT64 RomSize;
  void* RomImage;
};
static_assert(sizeof(EFI_PCI_IO_PROTOCOL) == 160);
