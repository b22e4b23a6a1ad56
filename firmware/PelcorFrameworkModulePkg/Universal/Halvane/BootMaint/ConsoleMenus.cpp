// From the console variables and the serial ports to the menus, and back to the variables.

#include <Guid/Terminal.h>
#include <Library/DebugLib.h>
#include <Library/GenericBdsLib/DisplayText.h>
#include <Library/GenericBdsLib/Variables.h>
#include <Library/ProtocolLib.h>
#include <Protocol/SerialIo.h>

#include "Halvane/BootMaint/Consoles.h"
#include "Halvane/BootMaint/Library.h"
#include "Halvane/BootMaint/SerialPaths.h"

namespace Halvane {
namespace {

using ComPort = BMM_MENU_ITEM<BMM_TERMINAL_CTX>;

// Where the consoles disagree on a port, the last one here wins.
constexpr const CONSOLE_ROLE* ROLES[] = {&BMM_CONSOLE_OUT, &BMM_CONSOLE_IN, &BMM_CONSOLE_ERR};

COM_ATTRIBUTES ReportedAttributes(EFI_SERIAL_IO_PROTOCOL& Serial) {
  UINT32 Controls = 0;
  Serial.GetControl(&Serial, &Controls);
  return {.BaudValue = Serial.Mode->BaudRate,
          .DataBitsValue = static_cast<UINT8>(Serial.Mode->DataBits),
          .ParityValue = static_cast<UINT8>(Serial.Mode->Parity),
          .StopBitsValue = static_cast<UINT8>(Serial.Mode->StopBits),
          .HardwareFlowFlag = (Controls & EFI_SERIAL_HARDWARE_FLOW_CONTROL_ENABLE) != 0};
}

MENU_LABEL ConsoleLabelOf(const EFI_DEVICE_PATH_PROTOCOL* Path) {
  PoolString Name = ConsoleNameLookup(Path);
  return {Name ? std::move(Name) : DevicePathToDisplayText(Path)};
}

// Nothing for a serial device that is no COM port.
std::optional<UINT32> SerialHandleAcpiUid(EFI_HANDLE Handle) {
  return ComPortUidOf(DevicePathOfHandle(Handle));
}

void SerialHandlesSortByUid(std::span<EFI_HANDLE> Handles) {
  for (; !Handles.empty(); Handles = Handles.subspan(1)) {
    std::swap(Handles.front(), *std::ranges::min_element(Handles, {}, SerialHandleAcpiUid));
  }
}

EFI_STATUS AddComPort(BMM_MENU<BMM_TERMINAL_CTX>& Ports, EFI_HANDLE Handle) {
  auto* Serial = ProtocolOn<EFI_SERIAL_IO_PROTOCOL>(Handle);
  const std::optional Uid = SerialHandleAcpiUid(Handle);
  if (Serial == nullptr || !Uid) {
    return EFI_SUCCESS;
  }
  const EFI_DEVICE_PATH_PROTOCOL* Path = DevicePathOfHandle(Handle);
  BMM_TERMINAL_CTX Port{.Attributes = ReportedAttributes(*Serial), .PortPath = DevicePathDuplicate(Path)};
  return Port.PortPath ? MenuItemCreate(Ports, ConsoleLabelOf(Path), std::move(Port), *Uid) : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS ListComPorts(BMM_MENU<BMM_TERMINAL_CTX>& Ports) {
  const HandleList Found{EFI_SERIAL_IO_PROTOCOL::Guid};
  if (Found.empty()) {
    return EFI_UNSUPPORTED;
  }
  PoolVector<EFI_HANDLE> Handles;
  if (!Handles.AppendAll(Found)) {
    return EFI_OUT_OF_RESOURCES;
  }
  SerialHandlesSortByUid(Handles);
  for (EFI_HANDLE Handle : Handles) {
    RETURN_IF_ERROR(AddComPort(Ports, Handle));
  }
  return EFI_SUCCESS;
}

EFI_STATUS ComAttributesFromConsolePath(BMM_MENU<BMM_TERMINAL_CTX>& Ports, const EFI_DEVICE_PATH_PROTOCOL* Console) {
  for (const EFI_DEVICE_PATH_PROTOCOL* Instance : InstancesOf(Console)) {
    const std::optional Uid = ComPortUidOf(Instance);
    if (ComPort* Port = Uid ? std::ranges::find(Ports, *Uid, &ComPort::ItemNumber) : Ports.end(); Port != Ports.end()) {
      RETURN_IF_ERROR(ComAttributesFromInstance(Port->Context, Instance));
    }
  }
  return EFI_SUCCESS;
}

void FindTerminalUse(BMM_TERMINAL_CTX& Port) {
  for (const CONSOLE_ROLE* Role : ROLES) {
    const DevicePathPtr Console = ReadDevicePathVariable(Role->Variable);
    for (const EFI_DEVICE_PATH_PROTOCOL* Instance : InstancesOf(Console.get())) {
      if (const std::optional Type = TerminalTypeOn(Port, Instance)) {
        Port.*Role->TerminalFlag = true;
        Port.Held.*Role->HeldTerminal = DevicePathDuplicate(Instance);
        Port.Attributes.TerminalType = static_cast<UINT8>(*Type);
      }
    }
  }
}

EFI_STATUS ConsoleMenuBuild(BMM_STATE_RECORD& State, const CONSOLE_ROLE& Role) {
  const DevicePathPtr Chosen = ReadDevicePathVariable(Role.Variable);
  const DevicePathPtr Devices = ReadDevicePathVariable(Role.DeviceList);
  if (PathInstanceCount(Devices.get()) == 0) {
    return EFI_NOT_FOUND;
  }
  for (const EFI_DEVICE_PATH_PROTOCOL* Device : InstancesOf(Devices.get())) {
    if (PathIsTerminal(Device)) {
      continue;
    }
    BMM_CONSOLE_CTX Console{BdsLibHasInstance(Chosen.get(), Device), DevicePathDuplicate(Device)};
    ASSERT(Console.DevicePath != nullptr);
    RETURN_IF_ERROR(MenuItemCreate(State.*Role.Menu, ConsoleLabelOf(Device), std::move(Console)));
  }
  return EFI_SUCCESS;
}

EFI_STATUS AddInstance(DevicePathPtr& Console, const DevicePathPtr& Instance) {
  Console = DevicePathAppendInstance(Console.get(), Instance.get());
  return Console ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS BmmRebuildConsoleVariable(BMM_STATE_RECORD& State, const CONSOLE_ROLE& Role) {
  DevicePathPtr Console;
  for (const auto& Device : State.*Role.Menu) {
    if (Device.Context.ActiveFlag) {
      RETURN_IF_ERROR(AddInstance(Console, Device.Context.DevicePath));
    }
  }
  for (const ComPort& Item : State.ComPortMenu) {
    const BMM_TERMINAL_CTX& Port = Item.Context;
    if (!(Port.*Role.TerminalFlag)) {
      continue;
    }
    if (const DevicePathPtr& Held = Port.Held.*Role.HeldTerminal) {
      RETURN_IF_ERROR(AddInstance(Console, Held));
      continue;
    }
    DevicePathPtr Terminal = TerminalPathOf(Port, Port.Attributes.TerminalType);
    RETURN_IF_ERROR(TerminalPathApplyComAttributes(Terminal, Port.Attributes));
    RETURN_IF_ERROR(AddInstance(Console, Terminal));
  }
  return Console ? GlobalVariableWrite(Role.Variable, VARIABLE_NV_BS_RT, DevicePathBytes(Console.get()))
                 : VariableRemove(Role.Variable);
}

}  // namespace

EFI_STATUS ComPortMenuBuild(BMM_STATE_RECORD& State) {
  RETURN_IF_ERROR(ListComPorts(State.ComPortMenu));
  for (const CONSOLE_ROLE* Role : ROLES) {
    RETURN_IF_ERROR(ComAttributesFromConsolePath(State.ComPortMenu, ReadDevicePathVariable(Role->Variable).get()));
  }
  for (ComPort& Port : State.ComPortMenu) {
    FindTerminalUse(Port.Context);
  }
  return EFI_SUCCESS;
}

void ConsoleMenusBuildAll(BMM_STATE_RECORD& State) {
  for (const CONSOLE_ROLE* Role : ROLES) {
    ConsoleMenuBuild(State, *Role);
  }
}

EFI_STATUS BmmRebuildConIn(BMM_STATE_RECORD& State) {
  return BmmRebuildConsoleVariable(State, BMM_CONSOLE_IN);
}

EFI_STATUS BmmRebuildConOut(BMM_STATE_RECORD& State) {
  return BmmRebuildConsoleVariable(State, BMM_CONSOLE_OUT);
}

EFI_STATUS BmmRebuildErrOut(BMM_STATE_RECORD& State) {
  return BmmRebuildConsoleVariable(State, BMM_CONSOLE_ERR);
}

}  // namespace Halvane
