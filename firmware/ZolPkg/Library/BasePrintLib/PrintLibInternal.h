// The one engine behind all entry points of PrintLib.h.
#pragma once

#include <Library/PrintLib.h>

// Flags of a conversion, beside the public ones.
inline constexpr UINTN PRINT_FLAG_SIGN = 0x02;
inline constexpr UINTN PRINT_FLAG_SPACE = 0x04;
inline constexpr UINTN PRINT_FLAG_LONG = 0x10;
inline constexpr UINTN PRINT_FLAG_WIDTH = 0x200;
inline constexpr UINTN PRINT_FLAG_WIDE_ARGUMENT = 0x400;
inline constexpr UINTN PRINT_FLAG_PRECISION = 0x800;

// Flags of a whole call.
inline constexpr UINTN PRINT_FLAG_WIDE_OUTPUT = 0x40;
inline constexpr UINTN PRINT_FLAG_WIDE_FORMAT = 0x100;

// Room for the digits of any number, and for the text of a GUID or a time.
inline constexpr UINTN PRINT_SCRATCH_CHARACTERS = 38;

// BufferSize counts characters. Arguments is the bytes of the 8-byte slots.
UINTN PrintFormatWorker(void* Buffer, UINTN BufferSize, UINTN Flags, const void* Format, Bytes Arguments);

UINTN PrintValueToString(void* Buffer, UINTN Flags, INT64 Value, UINTN Width, UINTN BytesPerCharacter);

inline Bytes SlotBytes(PrintArguments Arguments) {
  return BytesAt(Arguments.data(), Arguments.size_bytes());
}
