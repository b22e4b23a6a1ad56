// Bit fields of values and of model-specific registers.

#include <Library/DebugLib.h>
#include <Library/Hardware.h>
#include <Library/MathLib.h>

namespace {

UINT64 BitsUpTo(UINTN EndBit) {
  return ~LShiftU64(~UINT64{1}, EndBit);
}

UINT64 ExtractBitsWorker(UINT64 Operand, UINTN StartBit, UINTN EndBit) {
  return RShiftU64(Operand & BitsUpTo(EndBit), StartBit);
}

void AssertField64(UINTN StartBit, UINTN EndBit) {
  ASSERT(EndBit < 64);
  ASSERT(StartBit <= EndBit);
}

UINT64 PlacedInField(UINT64 Data, UINTN StartBit, UINTN EndBit) {
  AssertField64(StartBit, EndBit);
  return LShiftU64(Data, StartBit) & BitsUpTo(EndBit);
}

}  // namespace

UINT32 ExtractBits32(UINT32 Operand, UINTN StartBit, UINTN EndBit) {
  ASSERT(EndBit < 32);
  ASSERT(StartBit <= EndBit);
  return static_cast<UINT32>(ExtractBitsWorker(Operand, StartBit, EndBit));
}

UINT64 ExtractBits64(UINT64 Operand, UINTN StartBit, UINTN EndBit) {
  AssertField64(StartBit, EndBit);
  return ExtractBitsWorker(Operand, StartBit, EndBit);
}

UINT64 OrBits64(UINT64 Operand, UINTN StartBit, UINTN EndBit, UINT64 OrData) {
  return Operand | PlacedInField(OrData, StartBit, EndBit);
}

UINT64 AndBits64(UINT64 Operand, UINTN StartBit, UINTN EndBit, UINT64 AndData) {
  return Operand & ~PlacedInField(~AndData, StartBit, EndBit);
}

UINT64 AndThenOrBits64(UINT64 Operand, UINTN StartBit, UINTN EndBit, UINT64 AndData, UINT64 OrData) {
  return OrBits64(AndBits64(Operand, StartBit, EndBit, AndData), StartBit, EndBit, OrData);
}

UINT64 ReplaceBits64(UINT64 Operand, UINTN StartBit, UINTN EndBit, UINT64 Value) {
  return AndThenOrBits64(Operand, StartBit, EndBit, 0, Value);
}

UINT64 MsrReplaceBits64(UINT32 Index, UINTN StartBit, UINTN EndBit, UINT64 Value) {
  return MsrWrite64(Index, ReplaceBits64(MsrRead64(Index), StartBit, EndBit, Value));
}
