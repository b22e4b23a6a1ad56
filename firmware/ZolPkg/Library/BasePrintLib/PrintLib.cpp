// The entry points of formatted print: each names the widths of its buffer and its format.

#include <Library/DebugLib.h>

#include "BasePrintLib/PrintLibInternal.h"

UINTN UnicodeVFormat(CHAR16* StartOfBuffer, UINTN BufferSize, const CHAR16* FormatString, PrintArguments Arguments) {
  ASSERT(AddressOf(StartOfBuffer) % 2 == 0, "(((UINTN) (StartOfBuffer)) & 0x01) == 0");
  ASSERT(AddressOf(FormatString) % 2 == 0, "(((UINTN) (FormatString)) & 0x01) == 0");
  return PrintFormatWorker(StartOfBuffer, BufferSize / sizeof(CHAR16), PRINT_FLAG_WIDE_OUTPUT | PRINT_FLAG_WIDE_FORMAT,
                           FormatString, SlotBytes(Arguments));
}

UINTN UnicodeVFormatAsciiFmt(CHAR16* StartOfBuffer, UINTN BufferSize, const CHAR8* FormatString,
                             PrintArguments Arguments) {
  ASSERT(AddressOf(StartOfBuffer) % 2 == 0, "(((UINTN) (StartOfBuffer)) & 0x01) == 0");
  return PrintFormatWorker(StartOfBuffer, BufferSize / sizeof(CHAR16), PRINT_FLAG_WIDE_OUTPUT, FormatString,
                           SlotBytes(Arguments));
}

UINTN AsciiVFormat(CHAR8* StartOfBuffer, UINTN BufferSize, const CHAR8* FormatString, PrintArguments Arguments) {
  return PrintFormatWorker(StartOfBuffer, BufferSize, 0, FormatString, SlotBytes(Arguments));
}

UINTN AsciiFormatPackedArgs(CHAR8* StartOfBuffer, UINTN BufferSize, const CHAR8* FormatString, Bytes PackedArguments) {
  return PrintFormatWorker(StartOfBuffer, BufferSize, 0, FormatString, PackedArguments);
}

UINTN UnicodeValueFormat(CHAR16* Buffer, UINTN Flags, INT64 Value, UINTN Width) {
  ASSERT(AddressOf(Buffer) % 2 == 0, "(((UINTN) (Buffer)) & 0x01) == 0");
  return PrintValueToString(Buffer, Flags, Value, Width, sizeof(CHAR16));
}
