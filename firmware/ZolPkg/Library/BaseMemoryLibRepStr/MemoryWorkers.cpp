// Every image load and screen clear goes through these loops. The emulator pays for each element of a string
// instruction and for each taken branch, so they move runs of 8-byte words in straight-line code.

#include "BaseMemoryLibRepStr/MemoryWorkers.h"

namespace {

struct [[gnu::packed]] Word {
  UINT64 Value;
};

constexpr UINTN WORDS_PER_RUN = 8;
constexpr UINTN RUN_SIZE = WORDS_PER_RUN * sizeof(Word);

UINT64 Load(const UINT8* Address) {
  return reinterpret_cast<const Word*>(Address)->Value;
}
void Store(UINT8* Address, UINT64 Value) {
  reinterpret_cast<Word*>(Address)->Value = Value;
}

void CopyUpward(UINT8* Destination, const UINT8* Source, UINTN Length) {
  UINTN Done = 0;
  for (; Length - Done >= RUN_SIZE; Done += RUN_SIZE) {
#pragma unroll
    for (UINTN Offset = 0; Offset < RUN_SIZE; Offset += sizeof(Word)) {
      Store(Destination + Done + Offset, Load(Source + Done + Offset));
    }
  }
  for (; Length - Done >= sizeof(Word); Done += sizeof(Word)) {
    Store(Destination + Done, Load(Source + Done));
  }
  for (; Done < Length; ++Done) {
    Destination[Done] = Source[Done];
  }
}

void CopyDownward(UINT8* Destination, const UINT8* Source, UINTN Length) {
  while (Length >= sizeof(Word)) {
    Length -= sizeof(Word);
    Store(Destination + Length, Load(Source + Length));
  }
  while (Length-- > 0) {
    Destination[Length] = Source[Length];
  }
}

}  // namespace

void FillWorker(UINT8* Buffer, UINTN Length, UINT64 Pattern) {
  UINTN Done = 0;
  for (; Length - Done >= RUN_SIZE; Done += RUN_SIZE) {
#pragma unroll
    for (UINTN Offset = 0; Offset < RUN_SIZE; Offset += sizeof(Word)) {
      Store(Buffer + Done + Offset, Pattern);
    }
  }
  for (; Length - Done >= sizeof(Word); Done += sizeof(Word)) {
    Store(Buffer + Done, Pattern);
  }
  for (; Done < Length; ++Done, Pattern >>= 8) {
    Buffer[Done] = static_cast<UINT8>(Pattern);
  }
}

void CopyWorker(UINT8* Destination, const UINT8* Source, UINTN Length) {
  const bool DestinationIsInsideSource = AddressOf(Destination) - AddressOf(Source) < Length;
  if (DestinationIsInsideSource) {
    CopyDownward(Destination, Source, Length);
  } else {
    CopyUpward(Destination, Source, Length);
  }
}

// Both ranges are there in full, so whole words may be read: the last one ends where the ranges end, and may overlap
// the one before it.
bool EqualWorker(const UINT8* Left, const UINT8* Right, UINTN Length) {
  if (Length < sizeof(Word)) {
    return CompareWorker(Left, Right, Length) == 0;
  }
  for (UINTN Offset = 0; Offset < Length - sizeof(Word); Offset += sizeof(Word)) {
    if (Load(Left + Offset) != Load(Right + Offset)) {
      return false;
    }
  }
  return Load(Left + Length - sizeof(Word)) == Load(Right + Length - sizeof(Word));
}

// Byte by byte on purpose: callers rely on nothing being read behind the first difference.
INTN CompareWorker(const UINT8* Destination, const UINT8* Source, UINTN Length) {
  for (UINTN Index = 0; Index < Length; ++Index) {
    if (Destination[Index] != Source[Index]) {
      return INTN{Destination[Index]} - Source[Index];
    }
  }
  return 0;
}
