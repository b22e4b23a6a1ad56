// Makes a child of the ISA bridge for each legacy device that answers at its customary ports.
#include <IndustryStandard/Uart16550.h>
#include <Library/IoLib.h>

#include "Console/Console.h"
#include "Console/Isa/IsaDevice.h"
#include "DriverModel/Driver.h"
#include "Pci/Config.h"

namespace Console {
namespace {

constexpr ISA_DEVICE_PROTOCOL ISA_DEVICES[] = {
    {PNP_KEYBOARD, 0, 0x60},     {PNP_SERIAL_PORT, 0, 0x3F8}, {PNP_SERIAL_PORT, 1, 0x2F8},
    {PNP_SERIAL_PORT, 2, 0x3E8}, {PNP_SERIAL_PORT, 3, 0x2E8},
};

// A port with nothing behind it reads as all ones, which neither status register ever does.
bool IsPresent(const ISA_DEVICE_PROTOCOL& Device) {
  return PortRead8(Device.Port + (Device.Hid == PNP_KEYBOARD ? KEYBOARD_STATUS_OFFSET : UART_LINE_STATUS)) != MAX_UINT8;
}

class IsaBus : public DriverOn<EFI_PCI_IO_PROTOCOL> {
 public:
  static bool Supports(EFI_HANDLE /*Controller*/, EFI_PCI_IO_PROTOCOL& PciIo, RemainingPath /*Remaining*/) {
    return ClassOf(PciIo).IsKindOf(PCI_CLASS_ISA_BRIDGE);
  }

  EFI_STATUS Start(RemainingPath Remaining) { return Resume(Remaining); }

  EFI_STATUS Resume(RemainingPath /*Remaining*/) {
    for (const ISA_DEVICE_PROTOCOL& Device : ISA_DEVICES) {
      const FixedDevicePath Node{AcpiNode(Device.Hid, Device.Uid)};
      if (IsPresent(Device) && !HasChild(Node.Get())) {
        RETURN_IF_ERROR(AddChild(Node.Get(), &Device));
      }
    }
    return EFI_SUCCESS;
  }
};

}  // namespace

EFI_STATUS InstallIsaBus() {
  return InstallDriver<IsaBus>();
}

}  // namespace Console
