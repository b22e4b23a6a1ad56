// Polled output on a 16550 UART.

#include <Library/IoLib.h>
#include <Library/SerialPortLib.h>

namespace {

constexpr UINTN TRANSMIT_HOLDING = 0;
constexpr UINTN DIVISOR_LOW = 0;
constexpr UINTN DIVISOR_HIGH = 1;
constexpr UINTN LINE_CONTROL = 3;
constexpr UINTN LINE_STATUS = 5;

constexpr UINT8 DIVISOR_LATCH_ACCESS = 0x80;
constexpr UINT8 TRANSMIT_HOLDING_EMPTY = 0x20;
constexpr UINT64 FASTEST_BAUD_RATE = 115'200;

}  // namespace

EFI_STATUS SerialPortSetup() {
  const UINT8 LineControl = (PcdUartDataBits - 5) | PcdUartStopBits << 2 | PcdUartParity << 3 | PcdUartBreak << 6;
  const UINT64 Divisor = FASTEST_BAUD_RATE / PcdUartBaudRate;
  PortWrite8(PcdUartBasePort + LINE_CONTROL, LineControl | DIVISOR_LATCH_ACCESS);
  PortWrite8(PcdUartBasePort + DIVISOR_HIGH, static_cast<UINT8>(Divisor >> 8));
  PortWrite8(PcdUartBasePort + DIVISOR_LOW, static_cast<UINT8>(Divisor));
  PortWrite8(PcdUartBasePort + LINE_CONTROL, LineControl);
  return EFI_SUCCESS;
}

UINTN SerialPortSend(const void* Buffer, UINTN NumberOfBytes) {
  if (Buffer == nullptr) {
    return 0;
  }
  for (const UINT8 Byte : BytesAt(Buffer, NumberOfBytes)) {
    while ((PortRead8(PcdUartBasePort + LINE_STATUS) & TRANSMIT_HOLDING_EMPTY) == 0) {
    }
    PortWrite8(PcdUartBasePort + TRANSMIT_HOLDING, Byte);
  }
  return NumberOfBytes;
}
