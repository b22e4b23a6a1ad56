// The form in which the flash holds the boot volume. Every image carries its own copy of the base libraries, and
// UCS-2 text is half zeros, so pointing back at repeats saves well over a third.
//
// The packed form is a run of steps, each: a count, that many literal bytes, the length of a repeat, and how far back
// it begins. A repeat of length 0 ends the run. Numbers take seven bits a byte, lowest first.
#pragma once

#include <Base.h>

inline constexpr UINT8 PACKED_NUMBER_GOES_ON = 0x80;

// Copies go a word at a time, which is what makes this fast under the emulator. So a repeat begins at least a word
// back.
inline constexpr UINTN UNPACK_WORD_SIZE = sizeof(UINT64);
// Copies go eight words a step in straight-line code, since the emulator pays for each branch that it takes. The last
// step of a copy runs on past its end, so up to a step behind both the input and the output is touched; what it writes
// there, the next copy writes over. The words are still copied one after the other, so a repeat that begins less than
// a step back sees what it has just written.
inline constexpr UINTN UNPACK_STEP_SIZE = 8 * UNPACK_WORD_SIZE;

// The input is our own flash, and is not checked. Returns the end of the output.
inline UINT8* Unpack(const UINT8* Input, UINT8* Output) {
  // Nearly every number takes one byte.
  const auto Number = [&Input] {
    UINTN Value = *Input++;
    if (Value < PACKED_NUMBER_GOES_ON) {
      return Value;
    }
    Value %= PACKED_NUMBER_GOES_ON;
    for (UINTN Shift = 7;; Shift += 7) {
      const UINTN Byte = *Input++;
      Value |= (Byte % PACKED_NUMBER_GOES_ON) << Shift;
      if (Byte < PACKED_NUMBER_GOES_ON) {
        return Value;
      }
    }
  };
  const auto Copy = [&Output](const UINT8* Source, UINTN Length) {
    UINT8* Target = Output;
    Output += Length;
    for (;; Target += UNPACK_STEP_SIZE, Source += UNPACK_STEP_SIZE, Length -= UNPACK_STEP_SIZE) {
#pragma unroll
      for (UINTN Word = 0; Word < UNPACK_STEP_SIZE; Word += UNPACK_WORD_SIZE) {
        __builtin_memcpy(Target + Word, Source + Word, UNPACK_WORD_SIZE);
      }
      if (Length <= UNPACK_STEP_SIZE) {
        return;
      }
    }
  };

  for (;;) {
    const UINTN Literals = Number();
    Copy(Input, Literals);
    Input += Literals;
    const UINTN Repeat = Number();
    if (Repeat == 0) {
      return Output;
    }
    Copy(Output - Number(), Repeat);
  }
}
