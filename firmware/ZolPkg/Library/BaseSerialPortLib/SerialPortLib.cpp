// Polled output on a 16550 UART.

#include <IndustryStandard/Uart16550.h>
#include <Library/IoLib.h>
#include <Library/SerialPortLib.h>

EFI_STATUS SerialPortSetup() {
  const UINT8 LineControl = (PcdUartDataBits - 5) | PcdUartStopBits << 2 | PcdUartParity << 3 | PcdUartBreak << 6;
  const UINT64 Divisor = UART_FASTEST_BAUD_RATE / PcdUartBaudRate;
  PortWrite8(PcdUartBasePort + UART_LINE_CONTROL, LineControl | UART_LINE_DIVISOR_ACCESS);
  PortWrite8(PcdUartBasePort + UART_DIVISOR_HIGH, static_cast<UINT8>(Divisor >> 8));
  PortWrite8(PcdUartBasePort + UART_DIVISOR_LOW, static_cast<UINT8>(Divisor));
  PortWrite8(PcdUartBasePort + UART_LINE_CONTROL, LineControl);
  return EFI_SUCCESS;
}

UINTN SerialPortSend(const void* Buffer, UINTN NumberOfBytes) {
  if (Buffer == nullptr) {
    return 0;
  }
  for (const UINT8 Byte : BytesAt(Buffer, NumberOfBytes)) {
    while ((PortRead8(PcdUartBasePort + UART_LINE_STATUS) & UART_STATUS_CAN_SEND) == 0) {
    }
    PortWrite8(PcdUartBasePort + UART_DATA, Byte);
  }
  return NumberOfBytes;
}
