// The PCI I/O protocol: the configuration space and the decoding attributes. The drivers here reach their ports and
// memory directly, so all that goes through a BAR is unsupported.
#include "Pci/Function.h"

#include <algorithm>

#include "Pci/Dma.h"

namespace Pci {
namespace {

using WIDTH = EFI_PCI_IO_PROTOCOL_WIDTH;

// Valid only because the protocol is the base of FUNCTION, so This has to point into a FUNCTION
// and not at a bare copy of the table.
FUNCTION& FunctionOf(EFI_PCI_IO_PROTOCOL* This) {
  return *static_cast<FUNCTION*>(This);
}

// Reads one element of 1, 2 or 4 bytes. The low bytes of Value come first in memory, so copying
// the first Element.size() of them gives the register's value at each width.
void Load(UINTN Register, MutableBytes Element) {
  UINT32 Value = 0;
  switch (Element.size()) {
    case sizeof(UINT8): Value = PciConfigRead8(Register); break;
    case sizeof(UINT16): Value = PciConfigRead16(Register); break;
    default: Value = PciConfigRead32(Register); break;
  }
  std::ranges::copy(BytesOf(Value).first(Element.size()), Element.begin());
}

// The reverse of Load: the bytes fill the low end of a zeroed Value, so 34 12 becomes 0x1234 and
// goes out as one 16-bit write.
void Store(UINTN Register, Bytes Element) {
  UINT32 Value = 0;
  std::ranges::copy(Element, MutableBytesOf(Value).begin());
  switch (Element.size()) {
    case sizeof(UINT8): PciConfigWrite8(Register, static_cast<UINT8>(Value)); break;
    case sizeof(UINT16): PciConfigWrite16(Register, static_cast<UINT16>(Value)); break;
    default: PciConfigWrite32(Register, Value); break;
  }
}

// Calls Move, which is one of the two above, for each element.
template <auto Move, typename Memory>
EFI_STATUS Transfer(EFI_PCI_IO_PROTOCOL* This, WIDTH Width, UINT32 Offset, UINTN Count, Memory* Buffer) {
  // This also turns away the 64-bit, FIFO and fill widths, whose enumerators follow the plain
  // 32-bit one.
  if (Buffer == nullptr || Width > EfiPciIoWidthUint32) {
    return EFI_INVALID_PARAMETER;
  }
  // The plain widths count up from 0, so 0, 1 and 2 give 1, 2 and 4 bytes.
  const UINTN Size = UINTN{1} << Width;
  // The range is checked in elements, not bytes, so a huge Count is refused before Count * Size
  // below could overflow. In a space of 256 bytes, a 32-bit read at 0xFC is element 63 of 64: one
  // fits, two do not.
  if (Offset % Size != 0 || !RangeFits(Offset / Size, Count, PCI_CONFIG_SPACE_SIZE / Size)) {
    return EFI_UNSUPPORTED;
  }
  for (UINTN Done = 0; Done < Count * Size; Done += Size) {
    Move(FunctionOf(This).Register(Offset + Done), {PointerTo<UINT8>(AddressOf(Buffer) + Done), Size});
  }
  return EFI_SUCCESS;
}

// Segment and bus are constant, in line with FUNCTION::Register, which addresses bus 0 alone.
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
// The I/O, memory and bus master attributes are 0x100, 0x200 and 0x400, which makes this 0x0007.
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

// Clears Off, then sets On, so a bit in both ends up set. With Old at 0x0007, Off at 0x700 and On
// at 0x200, New is 0x0002. Command bits outside the three attributes keep their value.
EFI_STATUS ChangeCommand(const FUNCTION& Function, UINT64 Off, UINT64 On) {
  if (((Off | On) & ~EFI_PCI_DEVICE_ENABLE) != 0) {
    return EFI_UNSUPPORTED;
  }
  const UINT16 Old = PciConfigRead16(Function.Register(PCI_COMMAND_OFFSET));
  // The mask applies to On alone: a kind of decoding that is held back is left out of New, and the
  // call still succeeds.
  const UINT16 New = (Old & ~(Off >> ATTRIBUTE_SHIFT)) | (On >> ATTRIBUTE_SHIFT & ~UnsafeDecoding(Function));
  // Each write makes the emulator rebuild its memory map.
  if (New != Old) {
    PciConfigWrite16(Function.Register(PCI_COMMAND_OFFSET), New);
  }
  return EFI_SUCCESS;
}

// Shared by the two operations that give back a value; the others ignore Result, which may then be
// null.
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
    // Turning all three off and Bits on in a single write makes the register match Bits exactly,
    // with no moment at which everything is disabled.
    case EfiPciIoAttributeOperationSet: return ChangeCommand(Function, EFI_PCI_DEVICE_ENABLE, Bits);
    case EfiPciIoAttributeOperationEnable: return ChangeCommand(Function, 0, Bits);
    case EfiPciIoAttributeOperationDisable: return ChangeCommand(Function, Bits, 0);
  }
  // Reached only by a value that is none of the operations above.
  return EFI_INVALID_PARAMETER;
}

// The template for each function's table. Its members find their device through This, so the same
// entries serve them all.
constexpr EFI_PCI_IO_PROTOCOL PCI_IO{
    .PollMem = Unsupported,
    .PollIo = Unsupported,
    .Mem = {Unsupported, Unsupported},
    .Io = {Unsupported, Unsupported},
    .Pci = {Transfer<Load>, Transfer<Store>},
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

// Copies the table into the base. Bars starts out zeroed, which reads as having no BARs, so
// UnsafeDecoding holds nothing back until they are filled in.
FUNCTION::FUNCTION(UINT8 Device, UINT8 Number) : EFI_PCI_IO_PROTOCOL{PCI_IO}, Device{Device}, Number{Number} {}

}  // namespace Pci
