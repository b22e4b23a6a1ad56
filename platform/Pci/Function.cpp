// The PCI I/O protocol: register access and the decoding attributes. Polling, copying between BARs and BAR attributes,
// which no driver or loader here asks for, are unsupported.
#include "Pci/Function.h"

#include <Library/IoLib.h>

#include <algorithm>

#include "Pci/Dma.h"

namespace Pci {
namespace {

using WIDTH = EFI_PCI_IO_PROTOCOL_WIDTH;

// One of the three address spaces, accessed in elements of 1, 2 or 4 bytes.
struct SPACE {
  UINT32 (*Load)(UINTN Address, UINTN Size);
  void (*Store)(UINTN Address, UINTN Size, UINT32 Value);
};

template <auto Load8, auto Load16, auto Load32, auto Store8, auto Store16, auto Store32>
constexpr SPACE SpaceOf() {
  return {
      [](UINTN Address, UINTN Size) -> UINT32 {
        if (Size == sizeof(UINT32)) {
          return Load32(Address);
        }
        return Size == sizeof(UINT16) ? Load16(Address) : Load8(Address);
      },
      [](UINTN Address, UINTN Size, UINT32 Value) {
        if (Size == sizeof(UINT32)) {
          Store32(Address, Value);
        } else if (Size == sizeof(UINT16)) {
          Store16(Address, static_cast<UINT16>(Value));
        } else {
          Store8(Address, static_cast<UINT8>(Value));
        }
      },
  };
}

template <typename T>
T MemoryRead(UINTN Address) {
  return *PointerTo<volatile T>(Address);
}

template <typename T>
void MemoryWrite(UINTN Address, T Value) {
  *PointerTo<volatile T>(Address) = Value;
}

constexpr SPACE CONFIG_SPACE =
    SpaceOf<PciConfigRead8, PciConfigRead16, PciConfigRead32, PciConfigWrite8, PciConfigWrite16, PciConfigWrite32>();
constexpr SPACE IO_SPACE = SpaceOf<PortRead8, PortRead16, PortRead32, PortWrite8, PortWrite16, PortWrite32>();
constexpr SPACE MEMORY_SPACE = SpaceOf<MemoryRead<UINT8>, MemoryRead<UINT16>, MemoryRead<UINT32>, MemoryWrite<UINT8>,
                                       MemoryWrite<UINT16>, MemoryWrite<UINT32>>();

// What a request may reach; nothing when Size is 0.
struct REGION {
  const SPACE& Space;
  UINT64 Base;
  UINT64 Size;
};

FUNCTION& FunctionOf(EFI_PCI_IO_PROTOCOL* This) {
  return *static_cast<FUNCTION*>(This);
}

REGION ConfigRegion(EFI_PCI_IO_PROTOCOL* This) {
  return {CONFIG_SPACE, FunctionOf(This).Register(0), PCI_CONFIG_SPACE_SIZE};
}

REGION BarRegion(EFI_PCI_IO_PROTOCOL* This, UINT8 Index, bool IsIo) {
  const SPACE& Space = IsIo ? IO_SPACE : MEMORY_SPACE;
  if (Index == EFI_PCI_IO_PASS_THROUGH_BAR) {
    return {Space, 0, IsIo ? 64_KiB : 4_GiB};
  }
  const BAR Bar = Index < PCI_BAR_COUNT ? FunctionOf(This).Bars[Index] : BAR{};
  return {Space, Bar.Base, Bar.Base != 0 && Bar.IsIo == IsIo ? Bar.Size : 0};
}

enum class Direction { Read, Write };

EFI_STATUS Transfer(Direction Way, const REGION& Region, WIDTH Width, UINT64 Offset, UINTN Count, const void* Buffer) {
  const UINTN Size = UINTN{1} << Width % 4;
  if (Buffer == nullptr || Width > EfiPciIoWidthFillUint64 || Size > sizeof(UINT32)) {
    return EFI_INVALID_PARAMETER;
  }
  const bool IsFill = Width >= EfiPciIoWidthFillUint8;
  const bool IsFifo = Width >= EfiPciIoWidthFifoUint8 && !IsFill;
  if (Offset % Size != 0 || !RangeFits(Offset / Size, IsFifo ? 1 : Count, Region.Size / Size)) {
    return EFI_UNSUPPORTED;
  }

  for (UINTN Index = 0; Index < Count; ++Index) {
    const UINTN Address = Region.Base + Offset + (IsFifo ? 0 : Index * Size);
    const std::span Element{PointerTo<UINT8>(AddressOf(Buffer) + (IsFill ? 0 : Index * Size)), Size};
    if (Way == Direction::Read) {
      const UINT32 Value = Region.Space.Load(Address, Size);
      std::ranges::copy(BytesOf(Value).first(Size), Element.begin());
    } else {
      UINT32 Value = 0;
      std::ranges::copy(Element, MutableBytesOf(Value).begin());
      Region.Space.Store(Address, Size, Value);
    }
  }
  return EFI_SUCCESS;
}

template <Direction Way, bool IsIo>
constexpr auto BAR_TRANSFER = [](EFI_PCI_IO_PROTOCOL* This, WIDTH Width, UINT8 Bar, auto... Rest) {
  return Transfer(Way, BarRegion(This, Bar, IsIo), Width, Rest...);
};

template <Direction Way>
constexpr auto CONFIG_TRANSFER =
    [](EFI_PCI_IO_PROTOCOL* This, auto... Rest) { return Transfer(Way, ConfigRegion(This), Rest...); };

EFI_STATUS GetLocation(EFI_PCI_IO_PROTOCOL* This, UINTN* Segment, UINTN* Bus, UINTN* Device, UINTN* Function) {
  if (Segment == nullptr || Bus == nullptr || Device == nullptr || Function == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  *Segment = 0;
  *Bus = 0;
  *Device = FunctionOf(This).Device;
  *Function = FunctionOf(This).Number;
  return EFI_SUCCESS;
}

// The three attributes are the low bits of the command register, a byte higher.
constexpr UINTN ATTRIBUTE_SHIFT = 8;
constexpr UINT16 COMMAND_ENABLES = EFI_PCI_DEVICE_ENABLE >> ATTRIBUTE_SHIFT;

// A BAR that found no room would decode address 0, so its kind of decoding has to stay off.
UINT16 UnsafeDecoding(const FUNCTION& Function) {
  UINT16 Unsafe = 0;
  for (const BAR& Bar : Function.Bars) {
    if (Bar.Size != 0 && Bar.Base == 0) {
      Unsafe |= Bar.IsIo ? PCI_COMMAND_IO : PCI_COMMAND_MEMORY;
    }
  }
  return Unsafe;
}

EFI_STATUS ChangeCommand(const FUNCTION& Function, UINT64 Off, UINT64 On) {
  if (((Off | On) & ~EFI_PCI_DEVICE_ENABLE) != 0) {
    return EFI_UNSUPPORTED;
  }
  const UINT16 Old = PciConfigRead16(Function.Register(PCI_COMMAND_OFFSET));
  const UINT16 New = (Old & ~(Off >> ATTRIBUTE_SHIFT)) | (On >> ATTRIBUTE_SHIFT & ~UnsafeDecoding(Function));
  // Each write makes the emulator rebuild its memory map.
  if (New != Old) {
    PciConfigWrite16(Function.Register(PCI_COMMAND_OFFSET), New);
  }
  return EFI_SUCCESS;
}

EFI_STATUS Report(UINT64* Result, UINT64 Value) {
  if (Result == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  *Result = Value;
  return EFI_SUCCESS;
}

EFI_STATUS Attributes(EFI_PCI_IO_PROTOCOL* This, EFI_PCI_IO_PROTOCOL_ATTRIBUTE_OPERATION Operation, UINT64 Bits,
                      UINT64* Result) {
  const FUNCTION& Function = FunctionOf(This);
  switch (Operation) {
    case EfiPciIoAttributeOperationGet:
      return Report(Result, (PciConfigRead16(Function.Register(PCI_COMMAND_OFFSET)) & COMMAND_ENABLES)
                                << ATTRIBUTE_SHIFT);
    case EfiPciIoAttributeOperationSupported: return Report(Result, EFI_PCI_DEVICE_ENABLE);
    case EfiPciIoAttributeOperationSet: return ChangeCommand(Function, EFI_PCI_DEVICE_ENABLE, Bits);
    case EfiPciIoAttributeOperationEnable: return ChangeCommand(Function, 0, Bits);
    case EfiPciIoAttributeOperationDisable: return ChangeCommand(Function, Bits, 0);
  }
  return EFI_INVALID_PARAMETER;
}

constexpr EFI_PCI_IO_PROTOCOL PCI_IO{
    .PollMem = Unsupported,
    .PollIo = Unsupported,
    .Mem = {BAR_TRANSFER<Direction::Read, false>, BAR_TRANSFER<Direction::Write, false>},
    .Io = {BAR_TRANSFER<Direction::Read, true>, BAR_TRANSFER<Direction::Write, true>},
    .Pci = {CONFIG_TRANSFER<Direction::Read>, CONFIG_TRANSFER<Direction::Write>},
    .CopyMem = Unsupported,
    .Map = DmaMap,
    .Unmap = DmaUnmap,
    .AllocateBuffer = DmaAllocate,
    .FreeBuffer = DmaFree,
    .Flush = [](EFI_PCI_IO_PROTOCOL*) { return EFI_SUCCESS; },
    .GetLocation = GetLocation,
    .Attributes = Attributes,
    .GetBarAttributes = Unsupported,
    .SetBarAttributes = Unsupported,
    .RomSize = 0,
    .RomImage = nullptr,
};

}  // namespace

FUNCTION::FUNCTION(UINT8 Device, UINT8 Number) : EFI_PCI_IO_PROTOCOL{PCI_IO}, Device{Device}, Number{Number} {}

}  // namespace Pci
