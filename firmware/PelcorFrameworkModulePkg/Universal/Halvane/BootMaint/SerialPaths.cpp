// Reading and writing the UART, flow-control and terminal nodes.

#include "Halvane/BootMaint/SerialPaths.h"

#include <Guid/Terminal.h>

namespace Halvane {
namespace {

bool NodeIsIsaSerial(const EFI_DEVICE_PATH_PROTOCOL* Node) {
  const auto* Acpi = NodeAs<ACPI_HID_DEVICE_PATH>(Node);
  return Acpi != nullptr && Acpi->HID == PNP_SERIAL_PORT;
}

bool NodeIsUartFlowControl(const EFI_DEVICE_PATH_PROTOCOL* Node) {
  return NodeAs<UART_FLOW_CONTROL_DEVICE_PATH>(Node) != nullptr;
}

// The nodes before the UART node, which name the port itself. Empty without a UART node.
Bytes PortNodesOf(const EFI_DEVICE_PATH_PROTOCOL* Path) {
  const UART_DEVICE_PATH* Uart = FindNode<UART_DEVICE_PATH>(Path);
  return Uart != nullptr ? BytesAt(Path, AddressOf(Uart) - AddressOf(Path)) : Bytes{};
}

EFI_STATUS InsertFlowControlNode(DevicePathPtr& Path, const EFI_DEVICE_PATH_PROTOCOL* Before, UINT32 FlowControlMap) {
  const UART_FLOW_CONTROL_DEVICE_PATH Node{.FlowControlMap = FlowControlMap};
  const DevicePathPtr Head = DevicePathCopyUpTo(Path.get(), Before);
  const DevicePathPtr Tail = DevicePathAppend(FixedDevicePath{Node}.Get(), Before);
  DevicePathPtr Longer = Head && Tail ? DevicePathAppend(Head.get(), Tail.get()) : nullptr;
  if (!Longer) {
    return EFI_OUT_OF_RESOURCES;
  }
  Path = std::move(Longer);
  return EFI_SUCCESS;
}

EFI_STATUS WriteLineSettings(DevicePathPtr& Path, const COM_ATTRIBUTES& Attributes, bool NeedsFlowNode) {
  UART_DEVICE_PATH* Uart = FindNode<UART_DEVICE_PATH>(Path.get());
  if (Uart == nullptr) {
    return EFI_SUCCESS;
  }
  Uart->BaudRate = Attributes.BaudValue;
  Uart->DataBits = Attributes.DataBitsValue;
  Uart->Parity = Attributes.ParityValue;
  Uart->StopBits = Attributes.StopBitsValue;

  EFI_DEVICE_PATH_PROTOCOL* Next = DevicePathNextNode(&Uart->Header);
  if (!NodeIsUartFlowControl(Next)) {
    return NeedsFlowNode ? InsertFlowControlNode(Path, Next, Attributes.HardwareFlowFlag) : EFI_SUCCESS;
  }
  NodeAs<UART_FLOW_CONTROL_DEVICE_PATH>(Next)->FlowControlMap = Attributes.HardwareFlowFlag;
  return EFI_SUCCESS;
}

}  // namespace

std::optional<UINT32> ComPortUidOf(const EFI_DEVICE_PATH_PROTOCOL* Path) {
  const EFI_DEVICE_PATH_PROTOCOL* Before = nullptr;
  for (const EFI_DEVICE_PATH_PROTOCOL* Node : NodesOf(Path)) {
    if (NodeAs<UART_DEVICE_PATH>(Node) != nullptr) {
      break;
    }
    Before = Node;
  }
  return NodeIsIsaSerial(Before) ? std::optional{UINT32{NodeAs<ACPI_HID_DEVICE_PATH>(Before)->UID}} : std::nullopt;
}

bool PathIsTerminal(const EFI_DEVICE_PATH_PROTOCOL* Path) {
  const auto* Terminal = NodeAs<MESSAGING_VENDOR_DEVICE_PATH>(DevicePathLastNode(Path));
  return Terminal != nullptr && std::ranges::count(TerminalTypeGuid, Terminal->Guid) != 0 && ComPortUidOf(Path);
}

std::optional<UINTN> TerminalTypeOn(const BMM_TERMINAL_CTX& Port, const EFI_DEVICE_PATH_PROTOCOL* Path) {
  const Bytes OnPort = PortNodesOf(Path);
  if (OnPort.empty() || !std::ranges::equal(OnPort, PortNodesOf(Port.PortPath.get()))) {
    return std::nullopt;
  }
  const EFI_DEVICE_PATH_PROTOCOL* Node = DevicePathNextNode(&FindNode<UART_DEVICE_PATH>(Path)->Header);
  Node = NodeIsUartFlowControl(Node) ? DevicePathNextNode(Node) : Node;
  const auto* Terminal = NodeAs<MESSAGING_VENDOR_DEVICE_PATH>(Node);
  if (Terminal == nullptr || !DevicePathIsEnd(DevicePathNextNode(Node))) {
    return std::nullopt;
  }
  const auto Type = std::ranges::find(TerminalTypeGuid, Terminal->Guid);
  return Type != TerminalTypeGuid.end() ? std::optional{static_cast<UINTN>(Type - TerminalTypeGuid.begin())}
                                        : std::nullopt;
}

EFI_STATUS ComAttributesFromInstance(BMM_TERMINAL_CTX& Port, const EFI_DEVICE_PATH_PROTOCOL* Instance) {
  const UART_DEVICE_PATH* Uart = FindNode<UART_DEVICE_PATH>(Instance);
  if (Uart == nullptr) {
    return EFI_SUCCESS;
  }
  const auto* Flow = NodeAs<UART_FLOW_CONTROL_DEVICE_PATH>(DevicePathNextNode(&Uart->Header));
  Port.Attributes = {.BaudValue = Uart->BaudRate,
                     .DataBitsValue = Uart->DataBits,
                     .ParityValue = Uart->Parity,
                     .StopBitsValue = Uart->StopBits,
                     .HardwareFlowFlag = static_cast<UINT8>(Flow != nullptr ? Flow->FlowControlMap : 0)};
  return WriteLineSettings(Port.PortPath, Port.Attributes, Flow != nullptr);
}

DevicePathPtr TerminalPathOf(const BMM_TERMINAL_CTX& Port, UINTN TerminalType) {
  return DevicePathAppendNodes(Port.PortPath.get(),
                               MESSAGING_VENDOR_DEVICE_PATH{.Guid = TerminalTypeGuid[TerminalType]});
}

EFI_STATUS TerminalPathApplyComAttributes(DevicePathPtr& Path, const COM_ATTRIBUTES& Attributes) {
  return WriteLineSettings(Path, Attributes, Attributes.HardwareFlowFlag != 0);
}

}  // namespace Halvane
