// Finds the functions of bus 0, places their BARs in the platform's windows and makes a child for each.
#include <Library/HobLib.h>
#include <Library/ProtocolLib.h>

#include "DriverModel/Driver.h"
#include "Pci/Function.h"
#include "Pci/Pci.h"

namespace Pci {
namespace {

constexpr FixedDevicePath ROOT_BRIDGE_PATH{PCI_ROOT_NODE};

// The part of an address range that has not been given out.
struct WINDOW {
  UINT64 Next;
  UINT64 End;

  // A BAR is aligned to its size. 0 when there is no room.
  UINT32 Take(UINT64 Size) {
    const UINT64 Base = AlignUp(Next, Size);
    if (!RangeFits(Base, Size, End)) {
      return 0;
    }
    Next = Base + Size;
    return static_cast<UINT32>(Base);
  }
};

// The platform also describes the small ranges of its fixed devices; the largest one is the bus's.
WINDOW LargestWindow(EFI_RESOURCE_TYPE Type) {
  WINDOW Largest{};
  for (const auto& Resource : HobsOf<EFI_HOB_RESOURCE_DESCRIPTOR>()) {
    if (Resource.ResourceType == Type && Resource.ResourceLength > Largest.End - Largest.Next &&
        RangeFits(Resource.PhysicalStart, Resource.ResourceLength, 4_GiB)) {
      Largest = {Resource.PhysicalStart, Resource.PhysicalStart + Resource.ResourceLength};
    }
  }
  return Largest;
}

// The address bits that a BAR lets us set tell its size. The register is left at 0.
UINT32 WritableBits(UINTN Register) {
  PciConfigWrite32(Register, MAX_UINT32);
  const UINT32 Bits = PciConfigRead32(Register);
  if (Bits != 0) {
    PciConfigWrite32(Register, 0);
  }
  return Bits;
}

void MeasureBars(FUNCTION& Function, UINT8 HeaderType) {
  constexpr UINTN BRIDGE_BAR_COUNT = 2;
  const UINTN Count = (HeaderType & ~PCI_HEADER_MULTI_FUNCTION) == 0 ? PCI_BAR_COUNT : BRIDGE_BAR_COUNT;
  if (PciConfigRead16(Function.Register(PCI_COMMAND_OFFSET)) != 0) {
    PciConfigWrite16(Function.Register(PCI_COMMAND_OFFSET), 0);
  }
  for (UINTN Index = 0; Index < Count; ++Index) {
    BAR& Bar = Function.Bars[Index];
    const UINT32 Low = WritableBits(Function.BarRegister(Index));
    Bar.IsIo = (Low & PCI_BAR_IO) != 0;
    UINT64 Bits = Low & ~(Bar.IsIo ? PCI_BAR_IO_FLAGS : PCI_BAR_MEMORY_FLAGS);
    if (!Bar.IsIo && (Low & PCI_BAR_64_BIT) != 0) {
      Bits |= UINT64{WritableBits(Function.BarRegister(++Index))} << 32;
    }
    Bar.Size = Bits & -Bits;
  }
}

class Bus : public DriverOn<EFI_DEVICE_PATH_PROTOCOL> {
 public:
  static bool Supports(EFI_HANDLE /*Controller*/, EFI_DEVICE_PATH_PROTOCOL& Path, RemainingPath /*Remaining*/) {
    return &Path == ROOT_BRIDGE_PATH.Get();
  }

  EFI_STATUS Start(RemainingPath Remaining) {
    for (UINT8 Device = 0; Device < PCI_DEVICES_PER_BUS; ++Device) {
      RETURN_IF_ERROR(FindFunctions(Device));
    }
    AssignAddresses();
    return Resume(Remaining);
  }

  // All children are made whichever is asked for: they cost little, and the boot wants every one in the end.
  EFI_STATUS Resume(RemainingPath /*Remaining*/) {
    for (const FUNCTION& Function : Functions) {
      const FixedDevicePath Node{PciNode(Function.Device, Function.Number)};
      if (!HasChild(Node.Get())) {
        RETURN_IF_ERROR(AddChild<EFI_PCI_IO_PROTOCOL>(Node.Get(), &Function));
      }
    }
    return EFI_SUCCESS;
  }

 private:
  EFI_STATUS FindFunctions(UINT8 Device) {
    for (UINT8 Number = 0, Count = 1; Number < Count; ++Number) {
      if (PciConfigRead16(PciAddress(0, Device, Number, PCI_VENDOR_ID_OFFSET)) == PCI_NO_VENDOR) {
        continue;
      }
      if (!Functions.Append({Device, Number})) {
        return EFI_OUT_OF_RESOURCES;
      }
      const UINT8 HeaderType = PciConfigRead8(Functions.back().Register(PCI_HEADER_TYPE_OFFSET));
      MeasureBars(Functions.back(), HeaderType);
      if ((HeaderType & PCI_HEADER_MULTI_FUNCTION) != 0) {
        Count = PCI_FUNCTIONS_PER_DEVICE;
      }
    }
    return EFI_SUCCESS;
  }

  // The largest go first, so that alignment leaves no gaps.
  void AssignAddresses() {
    WINDOW Ports = LargestWindow(EFI_RESOURCE_IO);
    WINDOW Memory = LargestWindow(EFI_RESOURCE_MEMORY_MAPPED_IO);
    for (UINT64 Size = 2_GiB; Size != 0; Size /= 2) {
      for (FUNCTION& Function : Functions) {
        for (BAR& Bar : Function.Bars) {
          if (Bar.Size == Size) {
            Bar.Base = (Bar.IsIo ? Ports : Memory).Take(Size);
            PciConfigWrite32(Function.BarRegister(&Bar - Function.Bars.data()), Bar.Base);
          }
        }
      }
    }
  }

  PoolVector<FUNCTION> Functions;
};

}  // namespace

EFI_STATUS Install() {
  RETURN_IF_ERROR(InstallOnNewHandle(ROOT_BRIDGE_PATH.Get()));
  return InstallDriver<Bus>();
}

}  // namespace Pci
