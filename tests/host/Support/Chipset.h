// The devices that the PCI and console drivers meet: PCI functions with BARs, a UART and a keyboard controller. A
// program that uses them depends on the libraries Core, Runtime, Pci and Console.
#pragma once

#include <Guid/GlobalVariable.h>
#include <Guid/Terminal.h>
#include <IndustryStandard/Pci.h>
#include <Library/DevicePathLib.h>
#include <Protocol/SimpleTextInputEx.h>

#include <deque>
#include <string>
#include <vector>

#include "Support/Assertions.h"
#include "Support/HostPlatform.h"
#include "Support/PciConfigSpace.h"

inline constexpr PCI_DEVICE_PATH ISA_BRIDGE = PciNode(1, 0);
inline constexpr UART_DEVICE_PATH FAST_LINE{.BaudRate = 115'200, .DataBits = 8, .Parity = 1, .StopBits = 1};
inline constexpr MESSAGING_VENDOR_DEVICE_PATH PC_ANSI{.Guid = EFI_PC_ANSI_GUID};
inline constexpr FixedDevicePath KEYBOARD_PATH{PCI_ROOT_NODE, ISA_BRIDGE, AcpiNode(PNP_KEYBOARD)};
inline constexpr FixedDevicePath TERMINAL_PORT_PATH{PCI_ROOT_NODE, ISA_BRIDGE, AcpiNode(PNP_SERIAL_PORT)};
inline constexpr FixedDevicePath TERMINAL_PATH{PCI_ROOT_NODE, ISA_BRIDGE, AcpiNode(PNP_SERIAL_PORT), FAST_LINE,
                                               PC_ANSI};

class ChipsetTest : public PlatformTest {
 protected:
  // Bus 0 starts with the ISA bridge alone, which has the keyboard and COM1.
  ChipsetTest();

  // A BAR is given as what it reads after all ones were written to it.
  void AddFunction(UINT8 Device, UINT8 Function, PCI_CLASS_CODE Class, const std::vector<UINT32>& Bars = {});

  // One node at a time and without recursion, as the boot manager does. Null when the path leads nowhere.
  static EFI_HANDLE Connect(const EFI_DEVICE_PATH_PROTOCOL* Path);
  static void ConnectAll();
  static void SetConsole(const CHAR16* Variable, std::initializer_list<const EFI_DEVICE_PATH_PROTOCOL*> Devices);
  static std::vector<EFI_INPUT_KEY> ReadKeys();

  void TypeOnSerial(std::string_view Text) { SerialInput.insert(SerialInput.end(), Text.begin(), Text.end()); }
  std::string TakeSerialOutput() { return std::exchange(SerialOutput, {}); }

  PciConfigSpace Config;
  std::deque<UINT8> SerialInput;
  std::string SerialOutput;
  UINT8 LineControl = 0;
  UINT16 Divisor = 0;
  std::deque<UINT8> KeyboardBytes;
};
