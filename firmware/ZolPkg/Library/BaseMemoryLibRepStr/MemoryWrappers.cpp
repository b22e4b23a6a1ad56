// The public memory operations: each settles the empty case, checks its arguments and calls a worker.

#include <Library/BaseMemoryLib.h>
#include <Library/DebugLib.h>

#include "BaseMemoryLibRepStr/MemoryWorkers.h"

namespace {

constexpr UINT64 EVERY_BYTE = 0x0101'0101'0101'0101;
constexpr UINT64 EVERY_WORD = 0x0001'0001'0001'0001;
constexpr UINT64 EVERY_DOUBLE_WORD = 0x0000'0001'0000'0001;

// Length is not 0.
bool EndsInAddressSpace(const void* Buffer, UINTN Length) {
  return Length - 1 <= MAX_UINTN - AddressOf(Buffer);
}

void AssertNeitherWraps(const void* DestinationBuffer, const void* SourceBuffer, UINTN Length) {
  ASSERT(EndsInAddressSpace(DestinationBuffer, Length),
         "(Length - 1) <= (0xFFFFFFFFFFFFFFFFULL - (UINTN)DestinationBuffer)");
  ASSERT(EndsInAddressSpace(SourceBuffer, Length), "(Length - 1) <= (0xFFFFFFFFFFFFFFFFULL - (UINTN)SourceBuffer)");
}

void* FillElements(void* Buffer, UINTN Length, UINTN ElementSize, UINT64 Pattern) {
  if (Length != 0) {
    ASSERT(Buffer != nullptr);
    ASSERT(EndsInAddressSpace(Buffer, Length), "(Length - 1) <= (0xFFFFFFFFFFFFFFFFULL - (UINTN)Buffer)");
    ASSERT(AddressOf(Buffer) % ElementSize == 0, "(((UINTN)Buffer) & (sizeof (Value) - 1)) == 0");
    ASSERT(Length % ElementSize == 0, "(Length & (sizeof (Value) - 1)) == 0");
    FillWorker(static_cast<UINT8*>(Buffer), Length, Pattern);
  }
  return Buffer;
}

}  // namespace

void* ClearMem(void* Buffer, UINTN Length) {
  ASSERT(!(Buffer == nullptr && Length > 0));
  ASSERT(Length <= MAX_UINTN - AddressOf(Buffer) + 1, "Length <= (0xFFFFFFFFFFFFFFFFULL - (UINTN)Buffer + 1)");
  FillWorker(static_cast<UINT8*>(Buffer), Length, 0);
  return Buffer;
}

void* SetMem(void* Buffer, UINTN Length, UINT8 Value) {
  if (Length != 0) {
    ASSERT(EndsInAddressSpace(Buffer, Length), "(Length - 1) <= (0xFFFFFFFFFFFFFFFFULL - (UINTN)Buffer)");
    FillWorker(static_cast<UINT8*>(Buffer), Length, Value * EVERY_BYTE);
  }
  return Buffer;
}

void* FillMem16(void* Buffer, UINTN Length, UINT16 Value) {
  return FillElements(Buffer, Length, sizeof(Value), Value * EVERY_WORD);
}

void* FillMem32(void* Buffer, UINTN Length, UINT32 Value) {
  return FillElements(Buffer, Length, sizeof(Value), Value * EVERY_DOUBLE_WORD);
}

void* CopyMem(void* DestinationBuffer, const void* SourceBuffer, UINTN Length) {
  if (Length != 0) {
    AssertNeitherWraps(DestinationBuffer, SourceBuffer, Length);
    if (DestinationBuffer != SourceBuffer) {
      CopyWorker(static_cast<UINT8*>(DestinationBuffer), static_cast<const UINT8*>(SourceBuffer), Length);
    }
  }
  return DestinationBuffer;
}

bool BytesEqual(Bytes Left, Bytes Right) {
  return Left.size() == Right.size() && EqualWorker(Left.data(), Right.data(), Left.size());
}

INTN DiffMem(const void* DestinationBuffer, const void* SourceBuffer, UINTN Length) {
  if (Length == 0 || DestinationBuffer == SourceBuffer) {
    return 0;
  }
  ASSERT(DestinationBuffer != nullptr);
  ASSERT(SourceBuffer != nullptr);
  AssertNeitherWraps(DestinationBuffer, SourceBuffer, Length);
  return CompareWorker(static_cast<const UINT8*>(DestinationBuffer), static_cast<const UINT8*>(SourceBuffer), Length);
}
