// Checked shifts and divisions.

#include <Library/DebugLib.h>
#include <Library/MathLib.h>

UINT64 MathDivRem64x32(UINT64 Dividend, UINT32 Divisor, UINT32* Remainder) {
  if (Remainder != nullptr) {
    *Remainder = static_cast<UINT32>(Dividend % Divisor);
  }
  return Dividend / Divisor;
}

UINT64 MathDivRem64x64(UINT64 Dividend, UINT64 Divisor, UINT64* Remainder) {
  if (Remainder != nullptr) {
    *Remainder = Dividend % Divisor;
  }
  return Dividend / Divisor;
}

UINT64 LShiftU64(UINT64 Operand, UINTN Count) {
  ASSERT(Count < 64);
  return MathShiftLeft64(Operand, Count);
}

UINT64 RShiftU64(UINT64 Operand, UINTN Count) {
  ASSERT(Count < 64);
  return MathShiftRight64(Operand, Count);
}

UINT64 DivU64x32(UINT64 Dividend, UINT32 Divisor) {
  ASSERT(Divisor != 0);
  return MathDiv64x32(Dividend, Divisor);
}

UINT64 DivU64x32Remainder(UINT64 Dividend, UINT32 Divisor, UINT32* Remainder) {
  ASSERT(Divisor != 0);
  return MathDivRem64x32(Dividend, Divisor, Remainder);
}

UINT64 DivU64x64Remainder(UINT64 Dividend, UINT64 Divisor, UINT64* Remainder) {
  ASSERT(Divisor != 0);
  return MathDivRem64x64(Dividend, Divisor, Remainder);
}
