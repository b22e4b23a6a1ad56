// The registers of a 16550 UART.
#pragma once

#include <Base.h>

// Offsets from the base port. The first two hold the divisor while UART_LINE_DIVISOR_ACCESS is set.
enum UART_REGISTER : UINT16 {
  UART_DATA = 0,
  UART_DIVISOR_LOW = 0,
  UART_DIVISOR_HIGH = 1,
  UART_LINE_CONTROL = 3,
  UART_MODEM_CONTROL = 4,
  UART_LINE_STATUS = 5,
  UART_MODEM_STATUS = 6,
};

inline constexpr UINT8 UART_LINE_LONG_STOP = 0x04;
inline constexpr UINT8 UART_LINE_DIVISOR_ACCESS = 0x80;

inline constexpr UINT8 UART_STATUS_DATA_READY = 0x01;
inline constexpr UINT8 UART_STATUS_CAN_SEND = 0x20;

// With a divisor of 1.
inline constexpr UINT64 UART_FASTEST_BAUD_RATE = 115'200;
