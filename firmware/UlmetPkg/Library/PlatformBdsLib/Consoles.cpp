// Detects the keyboard, serial ports and displays on the PCI bus, and lists them in the console variables.

#include "PlatformBdsLib/Consoles.h"

#include <Guid/Terminal.h>
#include <Library/DebugLib.h>
#include <Library/GenericBdsLib/Connect.h>
#include <Library/GenericBdsLib/Console.h>
#include <Library/GenericBdsLib/DisplayText.h>
#include <Library/UefiLib.h>
#include <Protocol/GraphicsOutput.h>
#include <Protocol/SerialIo.h>
#include <Protocol/UsbIo.h>

#include "PlatformBdsLib/Devices.h"

namespace {

constexpr UINT16 PIIX3_ISA_DEVICE_ID = 0x7000;

constexpr UINT32 COM_PORT_COUNT = 2;
constexpr UART_DEVICE_PATH UART_NODE{.BaudRate = 115200, .DataBits = 8, .Parity = NoParity, .StopBits = OneStopBit};
constexpr MESSAGING_VENDOR_DEVICE_PATH TERMINAL_NODE{.Guid = EFI_PC_ANSI_GUID};

bool mVgaOnly = false;

// A variable that cannot grow any more must not keep out a console that is really there: its oldest entries give way.
void AddConsole(const CHAR16* ConVarName, const EFI_DEVICE_PATH_PROTOCOL* Path) {
  const auto Add = [&] { return !EFI_ERROR(BdsLibEditConsoleVariable(ConVarName, Path, nullptr)); };
  if (Path == nullptr || Add()) {
    return;
  }
  const DevicePathPtr Listed = ReadConsoleVariable(ConVarName);
  for (const EFI_DEVICE_PATH_PROTOCOL* Oldest : InstancesOf(Listed.get())) {
    BdsLibEditConsoleVariable(ConVarName, nullptr, Oldest);
    if (Add()) {
      return;
    }
  }
}

void AddTerminal(const EFI_DEVICE_PATH_PROTOCOL* Path) {
  for (const CHAR16* ConVarName : {CON_OUT_VARIABLE, CON_IN_VARIABLE, ERR_OUT_VARIABLE}) {
    AddConsole(ConVarName, Path);
  }
}

void AddLpcConsolePaths(const EFI_DEVICE_PATH_PROTOCOL* Bridge) {
  AddConsole(CON_IN_VARIABLE, DevicePathAppendNodes(Bridge, AcpiNode(PNP_KEYBOARD)).get());
  for (UINT32 Uid = 0; Uid < COM_PORT_COUNT; ++Uid) {
    const DevicePathPtr Path = DevicePathAppendNodes(Bridge, AcpiNode(PNP_SERIAL_PORT, Uid), UART_NODE, TERMINAL_NODE);
    const PoolString Text = DevicePathToDisplayText(Path.get());
    DEBUG(ERRLVL_INFO, "BdsPlatform+%d: COM%d DevPath: %s\n", __LINE__, Uid + 1, Text.get());
    AddTerminal(Path.get());
  }
}

void AddSerialConsolePath(const EFI_DEVICE_PATH_PROTOCOL* Device) {
  AddTerminal(DevicePathAppendNodes(Device, UART_NODE, TERMINAL_NODE).get());
}

// Starts the video driver. Gives the path of the last output that it made, or the device's own when there is none.
const EFI_DEVICE_PATH_PROTOCOL* FindGraphicsOutputPath(EFI_HANDLE Device,
                                                       const EFI_DEVICE_PATH_PROTOCOL* PciDevicePath) {
  gBS->ConnectController(Device, nullptr, nullptr, /*Recursive=*/false);
  const EFI_DEVICE_PATH_PROTOCOL* GopDevicePath = PciDevicePath;
  for (EFI_HANDLE Output : HandleList{EFI_GRAPHICS_OUTPUT_PROTOCOL::Guid}) {
    if (const auto* Path = DevicePathOfHandle(Output); DevicePathStartsWith(Path, PciDevicePath)) {
      GopDevicePath = Path;
      BdsLibEditConsoleVariable(CON_OUT_DEV_VARIABLE, nullptr, PciDevicePath);
      AddConsole(CON_OUT_DEV_VARIABLE, Path);
    }
  }
  return GopDevicePath;
}

void AddVgaConsolePath(EFI_HANDLE Device, const EFI_DEVICE_PATH_PROTOCOL* Path) {
  AddConsole(CON_OUT_VARIABLE, FindGraphicsOutputPath(Device, Path));
}

// The PIIX3 may call itself a bridge of no particular kind.
bool IsLpcBridge(const PCI_CONFIG_HEADER& Header) {
  return Header.Class.IsKindOf(PCI_CLASS_ISA_BRIDGE) ||
         (Header.Class == PCI_CLASS_OTHER_BRIDGE && Header.VendorId == INTEL_VENDOR_ID &&
          Header.DeviceId == PIIX3_ISA_DEVICE_ID);
}

EFI_STATUS DetectPciConsoleDevice(EFI_HANDLE Handle, EFI_PCI_IO_PROTOCOL* PciIo, const PCI_CONFIG_HEADER& Header) {
  ASSERT_EFI_ERROR(PciIo->Attributes(PciIo, EfiPciIoAttributeOperationEnable, EFI_PCI_DEVICE_ENABLE, nullptr));
  const EFI_DEVICE_PATH_PROTOCOL* Path = DevicePathOfHandle(Handle);
  if (Path == nullptr) {
    return EFI_UNSUPPORTED;
  }
  if (!mVgaOnly && IsLpcBridge(Header)) {
    DEBUG(ERRLVL_INFO, "Found LPC Bridge device\n");
    AddLpcConsolePaths(Path);
  } else if (!mVgaOnly && Header.Class == PCI_CLASS_SERIAL_16550) {
    DEBUG(ERRLVL_INFO, "Found PCI 16550 SERIAL device\n");
    AddSerialConsolePath(Path);
  } else if (Header.Class == PCI_CLASS_VGA) {
    DEBUG(ERRLVL_INFO, "Found PCI VGA device\n");
    AddVgaConsolePath(Handle, Path);
  }
  return EFI_SUCCESS;
}

EFI_STATUS DetectPciConsoles(bool VgaOnly) {
  mVgaOnly = VgaOnly;
  return ForEachPciDevice(DetectPciConsoleDevice);
}

void AddTableConsole(const PLATFORM_CONSOLE_ENTRY& Entry) {
  constexpr std::pair<UINTN, const CHAR16*> VARIABLES[] = {
      {CONSOLE_IN, CON_IN_VARIABLE}, {CONSOLE_OUT, CON_OUT_VARIABLE}, {CONSOLE_ERROR, ERR_OUT_VARIABLE}};
  for (const auto& [Type, ConVarName] : VARIABLES) {
    if ((Entry.ConnectType & Type) != 0) {
      AddConsole(ConVarName, Entry.DevicePath);
    }
  }
}

// A USB short form names no place, so any USB device may be the one it means.
bool LeadsToConsole(const EFI_DEVICE_PATH_PROTOCOL* Devices, const EFI_GUID& ConsoleGuid) {
  for (const EFI_DEVICE_PATH_PROTOCOL* Instance : InstancesOf(Devices)) {
    if (LocateAlongPath(ConsoleGuid, Instance) ||
        (IsUsbShortFormNode(Instance) && LocateProtocol<EFI_USB_IO_PROTOCOL>() != nullptr)) {
      return true;
    }
  }
  return false;
}

// The variables may come from another machine's disk, and name nothing that this one has.
bool ConnectStoredConsoles() {
  const DevicePathPtr Outputs = ReadConsoleVariable(CON_OUT_VARIABLE);
  const DevicePathPtr Inputs = ReadConsoleVariable(CON_IN_VARIABLE);
  if (!Outputs || !Inputs) {
    return false;
  }
  DetectPciConsoles(/*VgaOnly=*/true);
  return !EFI_ERROR(BdsLibConnectDefaultConsoles()) &&
         LeadsToConsole(Outputs.get(), EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL::Guid) &&
         LeadsToConsole(Inputs.get(), EFI_SIMPLE_TEXT_INPUT_PROTOCOL::Guid);
}

}  // namespace

EFI_STATUS ConnectPlatformConsoles(std::span<const PLATFORM_CONSOLE_ENTRY> Table) {
  if (ConnectStoredConsoles()) {
    return EFI_SUCCESS;
  }
  DetectPciConsoles(/*VgaOnly=*/false);
  std::ranges::for_each(Table, AddTableConsole);
  return BdsLibConnectDefaultConsoles();
}
