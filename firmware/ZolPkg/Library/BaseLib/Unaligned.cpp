// Values at any byte address.

#include <Library/DebugLib.h>
#include <Library/MathLib.h>

namespace {

template <typename T>
T Load(const void* Buffer) {
  ASSERT(Buffer != nullptr);
  T Value;
  __builtin_memcpy(&Value, Buffer, sizeof(T));
  return Value;
}

template <typename T>
T Store(void* Buffer, T Value) {
  ASSERT(Buffer != nullptr);
  __builtin_memcpy(Buffer, &Value, sizeof(T));
  return Value;
}

}  // namespace

UINT16 UnalignedRead16(const void* Buffer) {
  return Load<UINT16>(Buffer);
}
UINT32 UnalignedRead32(const void* Buffer) {
  return Load<UINT32>(Buffer);
}
UINT64 UnalignedRead64(const void* Buffer) {
  return Load<UINT64>(Buffer);
}
UINT16 UnalignedWrite16(void* Buffer, UINT16 Value) {
  return Store(Buffer, Value);
}
UINT32 UnalignedWrite32(void* Buffer, UINT32 Value) {
  return Store(Buffer, Value);
}
UINT64 UnalignedWrite64(void* Buffer, UINT64 Value) {
  return Store(Buffer, Value);
}
