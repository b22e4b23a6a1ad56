// The form in which an image carries its HII packages.
#pragma once

#include <Uefi/Hii.h>

// Points at a 32-bit length, which counts itself, and the packages after it.
struct HII_PACKAGE_BLOB {
  const UINT8* Data;

  Bytes Packages() const {
    UINT32 Length = 0;
    __builtin_memcpy(&Length, Data, sizeof(Length));
    return Length > sizeof(Length) ? BytesAt(Data, Length).subspan(sizeof(Length)) : Bytes{};
  }
};

// Lays packed records end to end, also at compile time. Without a destination it only measures them.
class BlobWriter {
 public:
  constexpr explicit BlobWriter(UINT8* Destination = nullptr) : Destination{Destination} {}

  constexpr void PutBytes(Bytes Source) {
    if (Destination != nullptr && !Source.empty()) {
      __builtin_memcpy(Destination + Written, Source.data(), Source.size());
    }
    Written += Source.size();
  }

  template <typename Record>
  constexpr void Put(const Record& Value) {
    struct RAW {
      UINT8 Data[sizeof(Record)];
    };
    PutBytes(std::bit_cast<RAW>(Value).Data);
  }

  // The characters and their terminator.
  template <typename Character>
  constexpr void PutText(const Character* Text) {
    do {
      for (UINTN Byte = 0; Byte < sizeof(Character); ++Byte, ++Written) {
        if (Destination != nullptr) {
          Destination[Written] = static_cast<UINT8>(*Text >> 8 * Byte);
        }
      }
    } while (*Text++ != 0);
  }

  constexpr UINTN Size() const { return Written; }

 private:
  UINT8* Destination;
  UINTN Written = 0;
};

// The bytes of the blob whose packages Source writes. Source is a function, or a lambda without captures.
template <auto Source>
inline constexpr auto gBlobBytes = [] {
  constexpr UINT32 Length = [] {
    BlobWriter Measure;
    Source(Measure);
    return static_cast<UINT32>(sizeof(UINT32) + Measure.Size());
  }();
  std::array<UINT8, Length> Blob{};
  BlobWriter Writer{Blob.data()};
  Writer.Put(Length);
  Source(Writer);
  return Blob;
}();

// A blob of any packages, built at compile time by `constexpr void Source(BlobWriter&)`.
template <auto Source>
inline constexpr HII_PACKAGE_BLOB BlobOf{gBlobBytes<Source>.data()};
