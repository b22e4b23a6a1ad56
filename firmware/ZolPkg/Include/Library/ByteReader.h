// The one way to take bytes from outside apart, and its counterpart for putting records together.
//
// Running past the end is not an error at each step: the step yields zeros or nothing, so do all later ones, and the
// caller asks Overran() once.
#pragma once

#include <Base.h>
#include <Library/BaseMemoryLib.h>

#include <optional>

class ByteReader {
 public:
  explicit ByteReader(::Bytes Data) : Data{Data} {}

  ::Bytes Bytes(UINTN Count);
  void Skip(UINTN Count) { Bytes(Count); }
  void Seek(UINTN NewOffset);

  template <typename T>
  T Read() {
    T Value{};
    if (const ::Bytes Field = Bytes(sizeof(T)); !Field.empty()) {
      __builtin_memcpy(&Value, Field.data(), sizeof(T));
    }
    return Value;
  }

  // A packed record where it lies, or null.
  template <typename T>
  const T* View() {
    static_assert(alignof(T) == 1, "only a packed record can lie at any address");
    return reinterpret_cast<const T*>(Bytes(sizeof(T)).data());
  }

  // The bytes of a string up to and including its terminator. They need not be aligned.
  ::Bytes AsciiString() { return Terminated(sizeof(CHAR8)); }
  ::Bytes Ucs2String() { return Terminated(sizeof(CHAR16)); }

  ::Bytes Rest() const { return Data.subspan(Position); }
  UINTN Offset() const { return Position; }
  UINTN Remaining() const { return Data.size() - Position; }
  bool AtEnd() const { return Remaining() == 0; }
  bool Overran() const { return RanOut; }

 private:
  ::Bytes Terminated(UINTN CharacterSize);

  ::Bytes Data;
  UINTN Position = 0;
  bool RanOut = false;
};

// A single field at a known offset.
template <typename T>
std::optional<T> ReadAt(Bytes Data, UINTN Offset = 0) {
  ByteReader Reader{Data};
  Reader.Skip(Offset);
  const T Value = Reader.Read<T>();
  return Reader.Overran() ? std::nullopt : std::optional{Value};
}

class ByteWriter {
 public:
  explicit ByteWriter(MutableBytes Buffer) : Buffer{Buffer} {}

  void WriteBytes(Bytes Data);

  template <typename T>
  void Write(T Value) {
    WriteBytes(BytesOf(Value));
  }

  MutableBytes Written() const { return Buffer.first(Position); }
  bool Overran() const { return RanOut; }

 private:
  MutableBytes Buffer;
  UINTN Position = 0;
  bool RanOut = false;
};
