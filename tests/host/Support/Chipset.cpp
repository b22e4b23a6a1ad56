/*
 * Simulates bus 0 of a PC for the PCI and console drivers, with a serial port and a keyboard
 * controller whose port handlers work on the fixture's queues and strings. The constructor lays
 * out resources, configuration space and ports before it installs the drivers. A test then adds
 * functions, connects handles, and exchanges bytes through the queues.
 */
#include "Support/Chipset.h"

#include <IndustryStandard/Uart16550.h>
#include <Library/PciLib.h>
#include <Library/VariableLib.h>

#include "Console/Console.h"
#include "Host/Machine.h"
#include "Pci/Pci.h"

namespace {

constexpr UINT16 COM1 = 0x3F8;
constexpr UINT16 KEYBOARD = 0x60;

// On an empty queue at() throws, so a driver that reads data without looking at the status first
// is noticed instead of getting an invented byte.
UINT8 TakeFirst(std::deque<UINT8>& Queue) {
  const UINT8 Byte = Queue.at(0);
  Queue.pop_front();
  return Byte;
}

}  // namespace

ChipsetTest::ChipsetTest() {
  AppendResourceHob(EFI_RESOURCE_IO, 0xC000, 0x1'0000);
  AppendResourceHob(EFI_RESOURCE_MEMORY_MAPPED_IO, 0xA'0000, 1_MiB);
  AppendResourceHob(EFI_RESOURCE_MEMORY_MAPPED_IO, 2_GiB, 0xFC00'0000);
  AppendResourceHob(EFI_RESOURCE_MEMORY_MAPPED_IO, 0xFEE0'0000, 0xFEF0'0000);
  // Marks each function of bus 0 as absent, so that a scan finds only what AddFunction puts there.
  // With 8 functions per device, slot 10 is device 1, function 2.
  for (UINTN Slot = 0; Slot < UINTN{PCI_DEVICES_PER_BUS} * PCI_FUNCTIONS_PER_DEVICE; ++Slot) {
    Config.Write(PciAddress(0, Slot / PCI_FUNCTIONS_PER_DEVICE, Slot % PCI_FUNCTIONS_PER_DEVICE, 0), 2, PCI_NO_VENDOR);
  }
  AddFunction(ISA_BRIDGE.Device, ISA_BRIDGE.Function, PCI_CLASS_ISA_BRIDGE);

  Host::gMachine.AttachPorts(
      COM1, 8,
      [this](UINT16 Port, UINTN) -> UINT32 {
        if (Port == COM1 + UART_LINE_STATUS) {
          return UART_STATUS_CAN_SEND | (SerialInput.empty() ? 0 : UART_STATUS_DATA_READY);
        }
        return Port == COM1 ? TakeFirst(SerialInput) : 0xB0;
      },
      [this](UINT16 Port, UINTN, UINT32 Value) {
        // Line control is tested before the divisor bit, or a driver could never clear that bit
        // again. While it is set, the first two ports are the low and high byte of Divisor.
        if (Port == COM1 + UART_LINE_CONTROL) {
          LineControl = Value;
        } else if ((LineControl & UART_LINE_DIVISOR_ACCESS) != 0) {
          MutableBytesOf(Divisor)[Port - COM1] = Value;
        } else if (Port == COM1) {
          SerialOutput += static_cast<char>(Value);
        }
      });
  Host::gMachine.AttachPorts(KEYBOARD, 1, [this](UINT16, UINTN) { return TakeFirst(KeyboardBytes); }, {});
  // The two values differ in bit 0, the controller's sign that a byte waits in its output buffer.
  Host::gMachine.AttachPorts(KEYBOARD + 4, 1, [this](UINT16, UINTN) { return KeyboardBytes.empty() ? 0x1C : 0x1D; },
                             {});

  EXPECT_SUCCESS(Pci::Install());
  EXPECT_SUCCESS(Console::Install());
}

void ChipsetTest::AddFunction(UINT8 Device, UINT8 Function, PCI_CLASS_CODE Class, const std::vector<UINT32>& Bars) {
  const UINTN Base = PciAddress(0, Device, Function, 0);
  Config.Write(Base + PCI_VENDOR_ID_OFFSET, 2, INTEL_VENDOR_ID);
  // The interface is the lowest byte: base class 6, subclass 1 and interface 0 give 0x060100.
  Config.Write(Base + PCI_CLASS_CODE_OFFSET, 3, Class.BaseClass << 16 | Class.SubClass << 8 | Class.Interface);
  // A scan looks beyond function 0 only if the header type of function 0 has this bit.
  if (Function != 0) {
    Config.Write(PciAddress(0, Device, 0, PCI_HEADER_TYPE_OFFSET), 1, PCI_HEADER_MULTI_FUNCTION);
  }
  for (UINTN Index = 0; Index < PCI_BAR_COUNT; ++Index) {
    Config.LimitBits(Base + PCI_BAR_OFFSET + 4 * Index, Index < Bars.size() ? Bars[Index] : 0);
  }
}

EFI_HANDLE ChipsetTest::Connect(const EFI_DEVICE_PATH_PROTOCOL* Path) {
  for (const EFI_DEVICE_PATH_PROTOCOL* Reached = nullptr;;) {
    const PATH_MATCH Match = LocateAlongPath<EFI_DEVICE_PATH_PROTOCOL>(Path);
    // If the unmatched rest is the same as in the last round, connecting produced no new handle
    // and would not do so next time either. The last handle on the path is connected too before it
    // is returned.
    if (!Match || std::exchange(Reached, Match.Rest) == Match.Rest) {
      return nullptr;
    }
    gBS->ConnectController(Match.Handle, nullptr, Match.Rest, false);
    if (DevicePathIsEnd(Match.Rest)) {
      return Match.Handle;
    }
  }
}

void ChipsetTest::ConnectAll() {
  for (EFI_HANDLE Handle : HandleList::All()) {
    gBS->ConnectController(Handle, nullptr, nullptr, true);
  }
}

void ChipsetTest::SetConsole(const CHAR16* Variable, std::initializer_list<const EFI_DEVICE_PATH_PROTOCOL*> Devices) {
  DevicePathPtr Value;
  for (const EFI_DEVICE_PATH_PROTOCOL* Device : Devices) {
    Value = DevicePathAppendInstance(Value.get(), Device);
  }
  EXPECT_SUCCESS(GlobalVariableWrite(Variable, VARIABLE_NV_BS_RT, DevicePathBytes(Value.get())));
}

std::vector<EFI_INPUT_KEY> ChipsetTest::ReadKeys() {
  std::vector<EFI_INPUT_KEY> Keys;
  for (EFI_INPUT_KEY Key; !EFI_ERROR(gST->ConIn->ReadKeyStroke(gST->ConIn, &Key));) {
    Keys.push_back(Key);
  }
  return Keys;
}
