// The routines that the compiler and the standard headers expect of any target.

#include <Library/BaseMemoryLib.h>
#include <Library/Hardware.h>

#include <string_view>

extern "C" {

void* memcpy(void* Destination, const void* Source, std::size_t Length) {
  return CopyMem(Destination, Source, Length);
}
void* memmove(void* Destination, const void* Source, std::size_t Length) {
  return CopyMem(Destination, Source, Length);
}
void* memset(void* Buffer, int Value, std::size_t Length) {
  return SetMem(Buffer, Length, static_cast<UINT8>(Value));
}

int memcmp(const void* Left, const void* Right, std::size_t Length) {
  return static_cast<int>(DiffMem(Left, Right, Length));
}

void* memchr(const void* Buffer, int Value, std::size_t Length) {
  for (const UINT8& Byte : BytesAt(Buffer, Length)) {
    if (Byte == static_cast<UINT8>(Value)) {
      return const_cast<UINT8*>(&Byte);
    }
  }
  return nullptr;
}

std::size_t strlen(const char* String) {
  std::size_t Length = 0;
  while (String[Length] != '\0') {
    ++Length;
  }
  return Length;
}

void __cxa_pure_virtual() {
  CpuSpinForever();
}
}

// A string view that is cut beyond its end.
void std::__throw_out_of_range_fmt(const char*, ...) {
  __builtin_trap();
}
