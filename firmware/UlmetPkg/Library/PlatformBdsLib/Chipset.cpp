// Interrupt routing, the ACPI interrupt and the IDE channels of the PIIX south bridge.

#include "PlatformBdsLib/Chipset.h"

#include <IndustryStandard/Pci.h>
#include <IndustryStandard/Piix4.h>
#include <Library/DebugLib.h>
#include <Library/DevicePathLib.h>
#include <Library/IoLib.h>
#include <Library/UefiLib.h>

namespace {

// One byte for each of the bus's interrupt lines A to D: the ISA interrupt that it raises.
constexpr UINT8 PIIX_INTERRUPT_ROUTE = 0x60;
constexpr UINT8 PCI_PIN_A = 1;

constexpr UINTN IDE_PRIMARY_TIMING = PciAddress(0, 1, 1, 0x40);
constexpr UINTN IDE_SECONDARY_TIMING = PciAddress(0, 1, 1, 0x42);
constexpr UINT16 IDE_DECODE_ENABLE = 0x8000;

struct CONFIG_WRITE {
  UINT8 Device;
  UINT8 Function;
  UINT8 Register;
  UINT8 Value;
};

constexpr CONFIG_WRITE INTERRUPT_SETTINGS[] = {
    // The host bridge
    {0, 0, PCI_INTERRUPT_LINE_OFFSET, 0},
    // The ISA bridge
    {1, 0, PCI_INTERRUPT_LINE_OFFSET, 0},
    {1, 0, PIIX_INTERRUPT_ROUTE + 0, 11},
    {1, 0, PIIX_INTERRUPT_ROUTE + 1, 11},
    {1, 0, PIIX_INTERRUPT_ROUTE + 2, 10},
    {1, 0, PIIX_INTERRUPT_ROUTE + 3, 10},
    // IDE
    {1, 1, PCI_INTERRUPT_LINE_OFFSET, 0},
    {1, 1, PCI_LATENCY_TIMER_OFFSET, 0x40},
    // Power management
    {1, 3, PCI_INTERRUPT_LINE_OFFSET, 9},
    {1, 3, PCI_INTERRUPT_PIN_OFFSET, PCI_PIN_A},
    // The display
    {2, 0, PCI_INTERRUPT_LINE_OFFSET, 0},
    // The network card and a further slot
    {3, 0, PCI_INTERRUPT_LINE_OFFSET, 10},
    {3, 0, PCI_INTERRUPT_PIN_OFFSET, PCI_PIN_A},
    {5, 0, PCI_INTERRUPT_LINE_OFFSET, 11},
    {5, 0, PCI_INTERRUPT_PIN_OFFSET, PCI_PIN_A},
};

void* mDevicePathRegistration = nullptr;

void OnDevicePathInstalled(EFI_EVENT /*Event*/, void* /*Context*/) {
  while (EFI_HANDLE Handle = NextNotifiedHandle(mDevicePathRegistration)) {
    const EFI_DEVICE_PATH_PROTOCOL* Path = DevicePathOfHandle(Handle);
    ASSERT(Path != nullptr, "!EFI_ERROR (Status)");
    for (const EFI_DEVICE_PATH_PROTOCOL* Node : NodesOf(Path)) {
      if (const auto* Drive = NodeAs<ATAPI_DEVICE_PATH>(Node)) {
        PciConfigOr16(Drive->PrimarySecondary == 1 ? IDE_SECONDARY_TIMING : IDE_PRIMARY_TIMING, IDE_DECODE_ENABLE);
      }
    }
  }
}

}  // namespace

void ProgramPciInterruptLines() {
  for (const auto [Device, Function, Register, Value] : INTERRUPT_SETTINGS) {
    PciConfigWrite8(PciAddress(0, Device, Function, Register), Value);
  }
}

void EnableAcpiSci() {
  const UINT32 PmBase = PciConfigRead32(PIIX4_PM_BASE) & ~PIIX4_PM_BASE_IS_IO;
  PortOr16(PmBase + ACPI_PM_CONTROL, ACPI_PM_CONTROL_SCI_ENABLE);
}

void RegisterDevicePathNotify() {
  DEBUG(ERRLVL_INFO, "Registered NotifyDevPath Event\n");
  ProtocolNotifyEventCreate(&EFI_DEVICE_PATH_PROTOCOL::Guid, TPL_CALLBACK, OnDevicePathInstalled, nullptr,
                            &mDevicePathRegistration);
}
