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

// Four bytes a turn, taken in as one little-endian word, come to the same as one byte after the other. Under an
// emulator each turn of a loop costs about as much as the work in it, and a partition table's entries are 16 KiB.
UINT32 Crc32(Bytes Data) {
  UINT32 Crc = MAX_UINT32;
  const UINTN Words = AlignDown(Data.size(), sizeof(UINT32));
  for (UINTN Offset = 0; Offset < Words; Offset += sizeof(UINT32)) {
    UINT32 Word;
    __builtin_memcpy(&Word, &Data[Offset], sizeof(Word));
    Crc ^= Word;
#pragma clang loop unroll(full)
    for (UINTN Step = 0; Step < 2 * sizeof(Word); ++Step) {
      Crc = Crc >> 4 ^ CRC32_OF_NIBBLE[Crc & 0xF];
    }
  }
  for (const UINT8 Byte : Data.subspan(Words)) {
    Crc ^= Byte;
    Crc = Crc >> 4 ^ CRC32_OF_NIBBLE[Crc & 0xF];
    Crc = Crc >> 4 ^ CRC32_OF_NIBBLE[Crc & 0xF];
  }
  return ~Crc;
}
