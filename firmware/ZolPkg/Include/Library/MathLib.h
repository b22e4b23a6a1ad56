// Checked 64-bit arithmetic, bit fields, unaligned access, byte swaps and checksums.
#pragma once

#include <Base.h>

// Arithmetic. The Math workers check nothing; the routines over them assert a count below 64 and a divisor above 0.

constexpr UINT64 MathShiftLeft64(UINT64 Operand, UINTN Count) {
  return Operand << (Count % 64);
}
constexpr UINT64 MathShiftRight64(UINT64 Operand, UINTN Count) {
  return Operand >> (Count % 64);
}
constexpr UINT64 MathMul64x32(UINT64 Multiplicand, UINT32 Multiplier) {
  return Multiplicand * Multiplier;
}
constexpr UINT64 MathMul64x64(UINT64 Multiplicand, UINT64 Multiplier) {
  return Multiplicand * Multiplier;
}
constexpr UINT64 MathDiv64x32(UINT64 Dividend, UINT32 Divisor) {
  return Dividend / Divisor;
}
UINT64 MathDivRem64x32(UINT64 Dividend, UINT32 Divisor, UINT32* Remainder);
UINT64 MathDivRem64x64(UINT64 Dividend, UINT64 Divisor, UINT64* Remainder);

UINT64 LShiftU64(UINT64 Operand, UINTN Count);
UINT64 RShiftU64(UINT64 Operand, UINTN Count);
constexpr UINT64 MulU64x32(UINT64 Multiplicand, UINT32 Multiplier) {
  return MathMul64x32(Multiplicand, Multiplier);
}
constexpr UINT64 MulU64x64(UINT64 Multiplicand, UINT64 Multiplier) {
  return MathMul64x64(Multiplicand, Multiplier);
}
UINT64 DivU64x32(UINT64 Dividend, UINT32 Divisor);

// Remainder may be null.
UINT64 DivU64x32Remainder(UINT64 Dividend, UINT32 Divisor, UINT32* Remainder);
UINT64 DivU64x64Remainder(UINT64 Dividend, UINT64 Divisor, UINT64* Remainder);

// Bit scans. The index is -1 when no bit is set.

constexpr INTN LowestSetBit64(UINT64 Operand) {
  return Operand == 0 ? -1 : std::countr_zero(Operand);
}
constexpr INTN LowestSetBit32(UINT32 Operand) {
  return LowestSetBit64(Operand);
}
constexpr INTN HighestSetBit32(UINT32 Operand) {
  return 31 - std::countl_zero(Operand);
}
constexpr UINT32 PowerOfTwoFloor32(UINT32 Operand) {
  return std::bit_floor(Operand);
}

// Bit fields, from StartBit to EndBit inclusive. Bits of the data that do not fit the field are ignored.

UINT32 ExtractBits32(UINT32 Operand, UINTN StartBit, UINTN EndBit);
UINT64 ExtractBits64(UINT64 Operand, UINTN StartBit, UINTN EndBit);
UINT64 OrBits64(UINT64 Operand, UINTN StartBit, UINTN EndBit, UINT64 OrData);
UINT64 AndBits64(UINT64 Operand, UINTN StartBit, UINTN EndBit, UINT64 AndData);
UINT64 AndThenOrBits64(UINT64 Operand, UINTN StartBit, UINTN EndBit, UINT64 AndData, UINT64 OrData);
UINT64 ReplaceBits64(UINT64 Operand, UINTN StartBit, UINTN EndBit, UINT64 Value);

// Returns the value written to the model-specific register.
UINT64 MsrReplaceBits64(UINT32 Index, UINTN StartBit, UINTN EndBit, UINT64 Value);

// Little-endian values at any byte address.

UINT16 UnalignedRead16(const void* Buffer);
UINT32 UnalignedRead32(const void* Buffer);
UINT64 UnalignedRead64(const void* Buffer);
UINT16 UnalignedWrite16(void* Buffer, UINT16 Value);
UINT32 UnalignedWrite32(void* Buffer, UINT32 Value);
UINT64 UnalignedWrite64(void* Buffer, UINT64 Value);

constexpr UINT16 ByteSwap16(UINT16 Value) {
  return __builtin_bswap16(Value);
}
constexpr UINT32 ByteSwap32(UINT32 Value) {
  return __builtin_bswap32(Value);
}

// Checksums

UINT8 Sum8(const void* Buffer, UINTN Length);

// The byte that brings the sum to 0.
UINT8 CheckSum8(const void* Buffer, UINTN Length);

// The CRC-32 of table headers and partition tables.
UINT32 Crc32(Bytes Data);
