// Polled output on a 16550 UART, for use before there are drivers.
#pragma once

#include <Base.h>

inline FIXED UINT16 PcdUartBasePort = 0x03F8;
inline FIXED UINT64 PcdUartBaudRate = 115'200;
inline FIXED UINT8 PcdUartDataBits = 8;
inline FIXED UINT8 PcdUartStopBits = 1;
inline FIXED UINT8 PcdUartParity = 0;
inline FIXED UINT8 PcdUartBreak = 0;

EFI_STATUS SerialPortSetup();

// Waits for the transmitter as long as it takes. Returns NumberOfBytes, or 0 for a null Buffer.
UINTN SerialPortSend(const void* Buffer, UINTN NumberOfBytes);
