// Graphics output on QEMU's standard VGA, whose modes are set through two ports of their own.
#include <Library/IoLib.h>

#include "Console/Console.h"
#include "Console/Graphics/FrameBuffer.h"
#include "DriverModel/Driver.h"
#include "Pci/Config.h"

namespace Console {
namespace {

// QEMU's displays of other classes have these too, but not the ports.
constexpr UINT32 STANDARD_VGA_IDS = 0x1111'1234;

constexpr UINT16 MODE_INDEX_PORT = 0x1CE;
constexpr UINT16 MODE_DATA_PORT = 0x1D0;  // QEMU has it here too, where a word access is aligned.
enum MODE_REGISTER : UINT16 { WIDTH = 1, HEIGHT = 2, BITS_PER_PIXEL = 3, ENABLE = 4, MEMORY_IN_64_KIB = 10 };
// Switching on also clears the screen, at no cost to the guest.
constexpr UINT16 ENABLE_LINEAR = 0x41;

constexpr UINT16 VGA_ATTRIBUTE_PORT = 0x3C0;
constexpr UINT16 VGA_MISCELLANEOUS_PORT = 0x3C2;
constexpr UINT16 VGA_STATUS_PORT = 0x3DA;
constexpr UINT8 VGA_COLOUR_PORTS = 0x01;
constexpr UINT8 VGA_SCREEN_ON = 0x20;

// The first is the mode of the setup pages, so that entering them switches nothing. A smaller memory drops the last
// ones.
constexpr RESOLUTION RESOLUTIONS[] = {{800, 600}, {640, 480}, {1024, 768}, {1280, 1024}};

// ACPI's address of the first VGA monitor, which the firmware can detect.
constexpr FixedDevicePath MONITOR{ACPI_ADR_DEVICE_PATH{.ADR = 0x8001'0100}};

void ModeWrite(MODE_REGISTER Register, UINT16 Value) {
  PortWrite16(MODE_INDEX_PORT, Register);
  PortWrite16(MODE_DATA_PORT, Value);
}

std::span<const RESOLUTION> ResolutionsThatFit() {
  PortWrite16(MODE_INDEX_PORT, MEMORY_IN_64_KIB);
  const UINTN Pixels = PortRead16(MODE_DATA_PORT) * 64_KiB / sizeof(PIXEL);
  return {RESOLUTIONS, std::ranges::find_if(RESOLUTIONS, [&](RESOLUTION Mode) { return Mode.PixelCount() > Pixels; })};
}

// Reading the status makes the attribute port take its next byte as an index.
void Unblank() {
  PortWrite8(VGA_MISCELLANEOUS_PORT, VGA_COLOUR_PORTS);
  PortRead8(VGA_STATUS_PORT);
  PortWrite8(VGA_ATTRIBUTE_PORT, VGA_SCREEN_ON);
}

class Display final : public DriverOn<EFI_PCI_IO_PROTOCOL>, FrameBuffer {
 public:
  static bool Supports(EFI_HANDLE /*Controller*/, EFI_PCI_IO_PROTOCOL& PciIo, RemainingPath /*Remaining*/) {
    return ReadConfig<UINT32>(PciIo, PCI_VENDOR_ID_OFFSET) == STANDARD_VGA_IDS && ClassOf(PciIo) == PCI_CLASS_VGA;
  }

  EFI_STATUS Start(RemainingPath /*Remaining*/) {
    const UINT32 Memory = ReadConfig<UINT32>(*Parent(), PCI_BAR_OFFSET) & ~PCI_BAR_MEMORY_FLAGS;
    if (Memory == 0) {
      return EFI_OUT_OF_RESOURCES;
    }
    RETURN_IF_ERROR(Parent()->Attributes(Parent(), EfiPciIoAttributeOperationEnable,
                                         EFI_PCI_IO_ATTRIBUTE_IO | EFI_PCI_IO_ATTRIBUTE_MEMORY, nullptr));
    RETURN_IF_ERROR(Open(PointerTo<PIXEL>(Memory), ResolutionsThatFit()));
    Unblank();
    return AddChild<EFI_GRAPHICS_OUTPUT_PROTOCOL>(MONITOR.Get(), this);
  }

 private:
  void Program(RESOLUTION Resolution) override {
    ModeWrite(ENABLE, 0);
    ModeWrite(BITS_PER_PIXEL, 8 * sizeof(PIXEL));
    ModeWrite(WIDTH, Resolution.Width);
    ModeWrite(HEIGHT, Resolution.Height);
    ModeWrite(ENABLE, ENABLE_LINEAR);
  }
};

}  // namespace

EFI_STATUS InstallDisplay() {
  return InstallDriver<Display>();
}

}  // namespace Console
