// Byte sums and the CRC-32.

#include <Library/DebugLib.h>
#include <Library/MathLib.h>

namespace {

constexpr UINT32 CRC32_POLYNOMIAL = 0xEDB8'8320;

// Four bits a step: a sixteenth of the usual table, for twice the steps.
constexpr auto CRC32_OF_NIBBLE = [] {
  std::array<UINT32, 16> Table{};
  for (UINT32 Nibble = 0; Nibble < Table.size(); ++Nibble) {
    UINT32 Crc = Nibble;
    for (int Bit = 0; Bit < 4; ++Bit) {
      Crc = Crc >> 1 ^ ((Crc & 1) != 0 ? CRC32_POLYNOMIAL : 0);
    }
    Table[Nibble] = Crc;
  }
  return Table;
}();

}  // namespace

UINT8 Sum8(const void* Buffer, UINTN Length) {
  ASSERT(Buffer != nullptr);
  ASSERT(Length <= MAX_UINTN - AddressOf(Buffer) + 1, "Length <= (0xFFFFFFFFFFFFFFFFULL - ((UINTN) Buffer) + 1)");
  UINT8 Sum = 0;
  for (const UINT8 Byte : BytesAt(Buffer, Length)) {
    Sum += Byte;
  }
  return Sum;
}

UINT8 CheckSum8(const void* Buffer, UINTN Length) {
  return static_cast<UINT8>(0x100 - Sum8(Buffer, Length));
}

UINT32 Crc32(Bytes Data) {
  UINT32 Crc = MAX_UINT32;
  for (const UINT8 Byte : Data) {
    Crc ^= Byte;
    Crc = Crc >> 4 ^ CRC32_OF_NIBBLE[Crc & 0xF];
    Crc = Crc >> 4 ^ CRC32_OF_NIBBLE[Crc & 0xF];
  }
  return ~Crc;
}
