// Serial I/O on a COM port, with the line settings of the UART node that is asked for.
//
// The FIFOs stay as they are: switching them on would drop a byte that was typed ahead, and the emulated UART holds
// the sender back rather than overrun.
#include <IndustryStandard/Uart16550.h>
#include <Library/IoLib.h>
#include <Library/ServiceTables.h>
#include <Protocol/SerialIo.h>

#include "Console/Console.h"
#include "Console/Isa/IsaDevice.h"
#include "DriverModel/Driver.h"

namespace Console {
namespace {

// The parity bits of the line control register, from NoParity on.
constexpr UINT8 LINE_PARITY[] = {0x00, 0x18, 0x08, 0x28, 0x38};

// UEFI gives the modem lines the bits that they have in the two modem registers.
constexpr UINT32 MODEM_OUTPUTS = EFI_SERIAL_DATA_TERMINAL_READY | EFI_SERIAL_REQUEST_TO_SEND;
constexpr UINT32 MODEM_INPUTS =
    EFI_SERIAL_CLEAR_TO_SEND | EFI_SERIAL_DATA_SET_READY | EFI_SERIAL_RING_INDICATE | EFI_SERIAL_CARRIER_DETECT;
// ChangeControls refuses a request with a bit outside this set, which includes the modem inputs,
// since those can only be read.
constexpr UINT32 SETTABLE_CONTROLS = MODEM_OUTPUTS | EFI_SERIAL_HARDWARE_FLOW_CONTROL_ENABLE;

constexpr UINT8 FEWEST_DATA_BITS = 5;
constexpr UINT8 MOST_DATA_BITS = 8;
// In microseconds, so one second for each wait on the line.
constexpr UINT32 DEFAULT_TIMEOUT = 1'000'000;
constexpr UINT32 POLL_MICROSECONDS = 10;

constexpr UART_DEVICE_PATH DEFAULT_LINE{
    .BaudRate = UART_FASTEST_BAUD_RATE, .DataBits = MOST_DATA_BITS, .Parity = NoParity, .StopBits = OneStopBit};

// Only the first argument decides T, so the default converts to the type of the setting and not
// the other way round.
template <typename T>
T OrDefault(T Value, std::type_identity_t<T> Default) {
  return Value != 0 ? Value : Default;
}

// The protocol is a base of the driver, so the pointer that a caller passes in leads back to the
// object through a cast in Of.
class SerialPort : public DriverOn<ISA_DEVICE_PROTOCOL>, EFI_SERIAL_IO_PROTOCOL {
 public:
  SerialPort()
      : EFI_SERIAL_IO_PROTOCOL{.Revision = EFI_SERIAL_IO_PROTOCOL_REVISION,
                               .Reset = [](auto* This) { return Of(This).ChangeControls(MODEM_OUTPUTS); },
                               .SetAttributes = [](auto* This, auto... Rest) { return Of(This).Configure(Rest...); },
                               .SetControl = [](auto* This, auto... Rest) { return Of(This).ChangeControls(Rest...); },
                               .GetControl = [](auto* This, auto... Rest) { return Of(This).ReadControls(Rest...); },
                               .Write = [](auto* This, auto... Rest) { return Of(This).Send(Rest...); },
                               .Read = [](auto* This, auto... Rest) { return Of(This).Receive(Rest...); },
                               .Mode = &Settings} {}

  // Without a remaining path any serial port will do; with one, its next node must be a UART node,
  // which Resume then dereferences unchecked.
  static bool Supports(EFI_HANDLE /*Controller*/, ISA_DEVICE_PROTOCOL& Device, RemainingPath Remaining) {
    return Device.Hid == PNP_SERIAL_PORT && (Remaining == nullptr || NodeAs<UART_DEVICE_PATH>(Remaining) != nullptr);
  }

  EFI_STATUS Start(RemainingPath Remaining) { return Resume(Remaining); }

  // The settings are part of the child's path, so other settings make another child.
  EFI_STATUS Resume(RemainingPath Remaining) {
    const UART_DEVICE_PATH Line = Remaining != nullptr ? *NodeAs<UART_DEVICE_PATH>(Remaining) : DEFAULT_LINE;
    const FixedDevicePath Node{Line};
    // A caller that names no settings is content with whatever child exists, while one that names
    // them needs a child with just that node.
    if (Remaining == nullptr ? HasChildren() : HasChild(Node.Get())) {
      return EFI_SUCCESS;
    }
    if (Line.Header.Length != sizeof(Line)) {
      return EFI_UNSUPPORTED;
    }
    // Configure checks the settings before it writes a register, so a bad request returns here
    // with the present child still in place.
    RETURN_IF_ERROR(
        Configure(Line.BaudRate, 0, 0, EFI_PARITY_TYPE{Line.Parity}, Line.DataBits, EFI_STOP_BITS_TYPE{Line.StopBits}));
    RETURN_IF_ERROR(WithdrawAll());
    // This also ends any hardware flow control that was set for the previous child. The result
    // needs no check, as both bits are settable.
    ChangeControls(MODEM_OUTPUTS);
    return AddChild<EFI_SERIAL_IO_PROTOCOL>(Node.Get(), this);
  }

 private:
  static SerialPort& Of(EFI_SERIAL_IO_PROTOCOL* This) { return *static_cast<SerialPort*>(This); }

  [[nodiscard]] UINT8 In(UART_REGISTER Register) const { return PortRead8(Parent()->Port + Register); }
  void Out(UART_REGISTER Register, UINTN Value) const {
    PortWrite8(Parent()->Port + Register, static_cast<UINT8>(Value));
  }

  // A zero in any setting asks for its default. The FIFO depth is ignored and the mode reports a
  // depth of 1.
  EFI_STATUS Configure(UINT64 BaudRate, UINT32 /*FifoDepth*/, UINT32 Timeout, EFI_PARITY_TYPE Parity, UINT8 DataBits,
                       EFI_STOP_BITS_TYPE StopBits) {
    const EFI_SERIAL_IO_MODE Wanted{.ControlMask = SETTABLE_CONTROLS | MODEM_INPUTS | EFI_SERIAL_INPUT_BUFFER_EMPTY |
                                                   EFI_SERIAL_OUTPUT_BUFFER_EMPTY,
                                    .Timeout = OrDefault(Timeout, DEFAULT_TIMEOUT),
                                    .BaudRate = OrDefault(BaudRate, UART_FASTEST_BAUD_RATE),
                                    .ReceiveFifoDepth = 1,
                                    .DataBits = OrDefault(DataBits, MOST_DATA_BITS),
                                    .Parity = OrDefault(Parity, NoParity),
                                    .StopBits = OrDefault(StopBits, OneStopBit)};
    // The divisor is a whole number, rounded down: a third of the fastest rate gives 3. A rate
    // above the fastest gives 0 and one too slow exceeds the 16-bit register pair, so both are
    // refused.
    const UINT64 Divisor = UART_FASTEST_BAUD_RATE / Wanted.BaudRate;
    if (Divisor == 0 || Divisor > MAX_UINT16 || Wanted.DataBits < FEWEST_DATA_BITS ||
        Wanted.DataBits > MOST_DATA_BITS || Wanted.Parity > SpaceParity || Wanted.StopBits > TwoStopBits) {
      return EFI_INVALID_PARAMETER;
    }
    Settings = Wanted;
    // While the divisor access bit is set, the divisor takes the place of the data register and
    // its neighbour. The last write to the line control register clears the bit again; without it,
    // Send and Receive would reach the divisor instead of data.
    Out(UART_LINE_CONTROL, UART_LINE_DIVISOR_ACCESS);
    Out(UART_DIVISOR_LOW, Divisor);
    Out(UART_DIVISOR_HIGH, Divisor >> 8);
    // Eight data bits, no parity and one stop bit give 3 | 0 | 0 = 3. The UART has one bit for
    // longer stops, and makes it 1.5 stop bits with five data bits and 2 with more.
    Out(UART_LINE_CONTROL, (Wanted.DataBits - FEWEST_DATA_BITS) | LINE_PARITY[Wanted.Parity - NoParity] |
                               (Wanted.StopBits != OneStopBit ? UART_LINE_LONG_STOP : 0));
    return EFI_SUCCESS;
  }

  // Flow control has no bit in the register written here. It is only remembered in Controls, where
  // Send looks for it.
  EFI_STATUS ChangeControls(UINT32 Wanted) {
    if ((Wanted & ~SETTABLE_CONTROLS) != 0) {
      return EFI_UNSUPPORTED;
    }
    Controls = Wanted;
    Out(UART_MODEM_CONTROL, Wanted & MODEM_OUTPUTS);
    return EFI_SUCCESS;
  }

  EFI_STATUS ReadControls(UINT32* Result) const {
    // Read once, so that both buffer bits describe the same moment.
    const UINT8 Status = In(UART_LINE_STATUS);
    *Result = Controls | (In(UART_MODEM_STATUS) & MODEM_INPUTS) |
              ((Status & UART_STATUS_DATA_READY) == 0 ? EFI_SERIAL_INPUT_BUFFER_EMPTY : 0) |
              ((Status & UART_STATUS_CAN_SEND) != 0 ? EFI_SERIAL_OUTPUT_BUFFER_EMPTY : 0);
    return EFI_SUCCESS;
  }

  // The register is read before the time is checked, so a bit that is already set costs no stall.
  // With the default timeout, 100,000 stalls of 10 microseconds pass before it gives up.
  [[nodiscard]] bool Await(UART_REGISTER Register, UINT8 Bit) const {
    for (UINT64 Waited = 0; (In(Register) & Bit) == 0; Waited += POLL_MICROSECONDS) {
      if (Waited >= Settings.Timeout) {
        return false;
      }
      gBS->Stall(POLL_MICROSECONDS);
    }
    return true;
  }

  EFI_STATUS Send(UINTN* Size, const void* Buffer) const {
    const bool Handshake = (Controls & EFI_SERIAL_HARDWARE_FLOW_CONTROL_ENABLE) != 0;
    // The old size sets the length of the loop, and *Size then counts up from 0. If the third of
    // five bytes times out, the caller finds 2 there. The timeout applies to each wait, not to the
    // whole buffer.
    for (const UINT8 Byte : BytesAt(Buffer, std::exchange(*Size, 0))) {
      if (!Await(UART_LINE_STATUS, UART_STATUS_CAN_SEND) ||
          (Handshake && !Await(UART_MODEM_STATUS, EFI_SERIAL_CLEAR_TO_SEND))) {
        return EFI_TIMEOUT;
      }
      Out(UART_DATA, Byte);
      ++*Size;
    }
    return EFI_SUCCESS;
  }

  // Counts as Send does, so after a timeout *Size tells how many bytes at the start of the buffer
  // are valid.
  EFI_STATUS Receive(UINTN* Size, void* Buffer) const {
    for (UINT8& Byte : MutableBytesAt(Buffer, std::exchange(*Size, 0))) {
      if (!Await(UART_LINE_STATUS, UART_STATUS_DATA_READY)) {
        return EFI_TIMEOUT;
      }
      Byte = In(UART_DATA);
      ++*Size;
    }
    return EFI_SUCCESS;
  }

  // Mode points here, so callers see a change at once. Await takes its timeout from it.
  EFI_SERIAL_IO_MODE Settings{};
  UINT32 Controls = 0;
};

}  // namespace

EFI_STATUS InstallSerialPort() {
  return InstallDriver<SerialPort>();
}

}  // namespace Console
