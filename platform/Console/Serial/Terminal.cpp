// The terminal on a serial port, of the type that its path names.
//
// A flow-control node counts as part of the terminal's path: the port's own path is a prefix of the path with that
// node, so a request to add it never reaches the port's driver.
#include <Guid/Terminal.h>

#include "Console/Console.h"
#include "Console/Serial/TerminalKeys.h"
#include "Console/Serial/TerminalScreen.h"
#include "DriverModel/Driver.h"

namespace Console {
namespace {

constexpr FixedDevicePath DEFAULT_TERMINAL{MESSAGING_VENDOR_DEVICE_PATH{.Guid = EFI_PC_ANSI_GUID}};

// One terminal node, and nothing else but flow control.
bool NamesTerminal(const EFI_DEVICE_PATH_PROTOCOL* Path) {
  UINTN Terminals = 0;
  for (const EFI_DEVICE_PATH_PROTOCOL* Node : NodesOf(Path)) {
    const auto* Vendor = NodeAs<MESSAGING_VENDOR_DEVICE_PATH>(Node);
    if (Vendor != nullptr && std::ranges::count(TerminalTypeGuid, Vendor->Guid) != 0) {
      ++Terminals;
    } else if (NodeAs<UART_FLOW_CONTROL_DEVICE_PATH>(Node) == nullptr) {
      return false;
    }
  }
  return Terminals == 1;
}

TerminalType TypeNamedIn(const EFI_DEVICE_PATH_PROTOCOL* Path) {
  for (const EFI_DEVICE_PATH_PROTOCOL* Node : NodesOf(Path)) {
    if (const auto* Vendor = NodeAs<MESSAGING_VENDOR_DEVICE_PATH>(Node); Vendor != nullptr) {
      if (const auto* Found = std::ranges::find(TerminalTypeGuid, Vendor->Guid); Found != TerminalTypeGuid.end()) {
        return static_cast<TerminalType>(Found - TerminalTypeGuid.begin());
      }
    }
  }
  return TerminalType::PcAnsi;
}

class Terminal : public DriverOn<EFI_SERIAL_IO_PROTOCOL> {
 public:
  static bool Supports(EFI_HANDLE /*Controller*/, EFI_SERIAL_IO_PROTOCOL& /*Serial*/, RemainingPath Remaining) {
    return Remaining == nullptr || NamesTerminal(Remaining);
  }

  EFI_STATUS Start(RemainingPath Remaining) {
    Screen.emplace(Parent());
    RETURN_IF_ERROR(gBS->CreateEvent(
        EVT_SIGNAL_EXIT_BOOT_SERVICES, TPL_NOTIFY,
        [](EFI_EVENT, void* Context) { static_cast<TerminalScreen*>(Context)->Release(); }, &*Screen,
        OutPtr{ExitEvent}));
    return Resume(Remaining);
  }

  EFI_STATUS Resume(RemainingPath Remaining) {
    if (Remaining == nullptr ? HasChildren() : HasChild(Remaining)) {
      return EFI_SUCCESS;
    }
    RETURN_IF_ERROR(WithdrawAll());
    const EFI_DEVICE_PATH_PROTOCOL* Nodes = Remaining != nullptr ? Remaining : DEFAULT_TERMINAL.Get();
    ApplyFlowControl(FindNode<UART_FLOW_CONTROL_DEVICE_PATH>(Nodes));
    const TerminalType Type = TypeNamedIn(Nodes);
    Screen->SetType(Type);
    // Whoever wants notifications registers them anew with the new child.
    RETURN_IF_ERROR(Keys.emplace(Parent(), Type).CreateEvents());
    return AddChild<EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL>(Nodes, &*Screen, Keys->Basic(), Keys->Extended());
  }

 private:
  void ApplyFlowControl(const UART_FLOW_CONTROL_DEVICE_PATH* Node) const {
    const bool Hardware = Node != nullptr && (Node->FlowControlMap & UART_FLOW_CONTROL_HARDWARE) != 0;
    Parent()->SetControl(Parent(), EFI_SERIAL_DATA_TERMINAL_READY | EFI_SERIAL_REQUEST_TO_SEND |
                                       (Hardware ? EFI_SERIAL_HARDWARE_FLOW_CONTROL_ENABLE : 0));
  }

  std::optional<TerminalScreen> Screen;
  std::optional<TerminalKeys> Keys;
  OwnedEvent ExitEvent;
};

}  // namespace

EFI_STATUS InstallTerminal() {
  return InstallDriver<Terminal>();
}

}  // namespace Console
