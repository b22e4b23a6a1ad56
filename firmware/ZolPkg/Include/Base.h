// The vocabulary of every other file: scalar types, status codes, GUIDs and byte spans.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <type_traits>

using UINT8 = std::uint8_t;
using UINT16 = std::uint16_t;
using UINT32 = std::uint32_t;
using UINT64 = std::uint64_t;
using UINTN = std::uint64_t;
using INT8 = std::int8_t;
using INT16 = std::int16_t;
using INT32 = std::int32_t;
using INT64 = std::int64_t;
using INTN = std::int64_t;
using CHAR8 = char;
using CHAR16 = char16_t;
using EFI_PHYSICAL_ADDRESS = UINT64;

// The truth value of interfaces and stored records. Others fill it in, so it can hold any byte; `bool` cannot.
using BOOLEAN = UINT8;

inline constexpr UINT8 MAX_UINT8 = 0xFF;
inline constexpr UINT16 MAX_UINT16 = 0xFFFF;
inline constexpr UINT32 MAX_UINT32 = 0xFFFF'FFFF;
inline constexpr UINT64 MAX_UINT64 = 0xFFFF'FFFF'FFFF'FFFF;
inline constexpr UINTN MAX_UINTN = MAX_UINT64;

// FIXED marks a fixed setting: `inline FIXED UINT32 PcdName = 1;`. The build defines it as `constexpr` for the flash,
// and as nothing on the host, where a test can then switch a dormant feature on.

// Sizes and addresses

constexpr UINT64 operator""_KiB(unsigned long long Count) {
  return Count << 10;
}
constexpr UINT64 operator""_MiB(unsigned long long Count) {
  return Count << 20;
}
constexpr UINT64 operator""_GiB(unsigned long long Count) {
  return Count << 30;
}

inline constexpr UINTN EFI_PAGE_SIZE = 4_KiB;

constexpr UINTN SizeToPages(UINTN Size) {
  return Size / EFI_PAGE_SIZE + (Size % EFI_PAGE_SIZE != 0 ? 1 : 0);
}
constexpr UINTN PagesToSize(UINTN Pages) {
  return Pages * EFI_PAGE_SIZE;
}

// The alignment is a power of two.
constexpr UINT64 AlignDown(UINT64 Value, UINT64 Alignment) {
  return Value & ~(Alignment - 1);
}
constexpr UINT64 AlignUp(UINT64 Value, UINT64 Alignment) {
  return AlignDown(Value + Alignment - 1, Alignment);
}

// Whether Length bytes from Offset on lie within Size bytes. No sum is formed, so none can wrap.
constexpr bool RangeFits(UINT64 Offset, UINT64 Length, UINT64 Size) {
  return Offset <= Size && Length <= Size - Offset;
}

inline UINTN AddressOf(const volatile void* Pointer) {
  return reinterpret_cast<UINTN>(Pointer);
}

template <typename T = void>
T* PointerTo(UINTN Address) {
  return reinterpret_cast<T*>(Address);
}

// Status codes

inline constexpr UINTN EFI_ERROR_BIT = 1ULL << 63;

enum EFI_STATUS : UINTN {
  EFI_SUCCESS = 0,

  EFI_WARN_UNKNOWN_GLYPH = 1,
  EFI_WARN_DELETE_FAILURE = 2,
  EFI_WARN_WRITE_FAILURE = 3,
  EFI_WARN_BUFFER_TOO_SMALL = 4,

  EFI_LOAD_ERROR = EFI_ERROR_BIT | 1,
  EFI_INVALID_PARAMETER = EFI_ERROR_BIT | 2,
  EFI_UNSUPPORTED = EFI_ERROR_BIT | 3,
  EFI_BAD_BUFFER_SIZE = EFI_ERROR_BIT | 4,
  EFI_BUFFER_TOO_SMALL = EFI_ERROR_BIT | 5,
  EFI_NOT_READY = EFI_ERROR_BIT | 6,
  EFI_DEVICE_ERROR = EFI_ERROR_BIT | 7,
  EFI_WRITE_PROTECTED = EFI_ERROR_BIT | 8,
  EFI_OUT_OF_RESOURCES = EFI_ERROR_BIT | 9,
  EFI_VOLUME_CORRUPTED = EFI_ERROR_BIT | 10,
  EFI_VOLUME_FULL = EFI_ERROR_BIT | 11,
  EFI_NO_MEDIA = EFI_ERROR_BIT | 12,
  EFI_MEDIA_CHANGED = EFI_ERROR_BIT | 13,
  EFI_NOT_FOUND = EFI_ERROR_BIT | 14,
  EFI_ACCESS_DENIED = EFI_ERROR_BIT | 15,
  EFI_NO_RESPONSE = EFI_ERROR_BIT | 16,
  EFI_NO_MAPPING = EFI_ERROR_BIT | 17,
  EFI_TIMEOUT = EFI_ERROR_BIT | 18,
  EFI_NOT_STARTED = EFI_ERROR_BIT | 19,
  EFI_ALREADY_STARTED = EFI_ERROR_BIT | 20,
  EFI_ABORTED = EFI_ERROR_BIT | 21,
  EFI_ICMP_ERROR = EFI_ERROR_BIT | 22,
  EFI_TFTP_ERROR = EFI_ERROR_BIT | 23,
  EFI_PROTOCOL_ERROR = EFI_ERROR_BIT | 24,
  EFI_INCOMPATIBLE_VERSION = EFI_ERROR_BIT | 25,
  EFI_SECURITY_VIOLATION = EFI_ERROR_BIT | 26,
  EFI_CRC_ERROR = EFI_ERROR_BIT | 27,
  EFI_END_OF_MEDIA = EFI_ERROR_BIT | 28,
  EFI_END_OF_FILE = EFI_ERROR_BIT | 31,
  EFI_INVALID_LANGUAGE = EFI_ERROR_BIT | 32,

  // PI: the provider of a service is not installed yet.
  EFI_NOT_AVAILABLE_YET = 0xA000'0000'0000'0002,
};

constexpr bool EFI_ERROR(EFI_STATUS Status) {
  return (Status & EFI_ERROR_BIT) != 0;
}

#define RETURN_IF_ERROR(Expression)                                    \
  do {                                                                 \
    if (const EFI_STATUS Status_ = (Expression); EFI_ERROR(Status_)) { \
      return Status_;                                                  \
    }                                                                  \
  } while (false)

// GUIDs

// Packed, because variables, device paths and packages carry GUIDs at any byte address.
struct [[gnu::packed]] EFI_GUID {
  UINT32 Data1;
  UINT16 Data2;
  UINT16 Data3;
  UINT8 Data4[8];

  friend constexpr bool operator==(const EFI_GUID& Left, const EFI_GUID& Right) {
    struct HALVES {
      UINT64 Low;
      UINT64 High;
    };
    const auto [LeftLow, LeftHigh] = std::bit_cast<HALVES>(Left);
    const auto [RightLow, RightHigh] = std::bit_cast<HALVES>(Right);
    return LeftLow == RightLow && LeftHigh == RightHigh;
  }
};
static_assert(sizeof(EFI_GUID) == 16);

// Never defined: a table that is built at compile time calls it to stop the build.
void CompileTimeError(const CHAR8* Reason);

inline constexpr UINTN GUID_TEXT_LENGTH = 36;

// Reads the registry form, "8BE4DF61-93CA-11D2-AA0D-00E098032B8C".
constexpr EFI_GUID GuidFromText(const CHAR8* Text) {
  const auto Take = [&Text](int Digits) {
    Text += *Text == '-' ? 1 : 0;
    UINT32 Value = 0;
    for (; Digits > 0; --Digits, ++Text) {
      Value = Value * 16 + (*Text <= '9' ? *Text - '0' : (*Text | 0x20) - 'a' + 10);
    }
    return Value;
  };
  EFI_GUID Guid{Take(8), static_cast<UINT16>(Take(4)), static_cast<UINT16>(Take(4)), {}};
  for (UINT8& Byte : Guid.Data4) {
    Byte = static_cast<UINT8>(Take(2));
  }
  return Guid;
}

consteval EFI_GUID operator""_guid(const CHAR8* Text, std::size_t Length) {
  if (Length != GUID_TEXT_LENGTH) {
    CompileTimeError("a GUID has 36 characters");
  }
  return GuidFromText(Text);
}

inline constexpr EFI_GUID ZERO_GUID{};

// The number whose bytes in memory spell the four characters.
constexpr UINT32 Signature32(const CHAR8 (&Text)[5]) {
  return static_cast<UINT32>(Text[0] | Text[1] << 8 | Text[2] << 16 | Text[3] << 24);
}

// Bytes

using Bytes = std::span<const UINT8>;
using MutableBytes = std::span<UINT8>;

inline Bytes BytesAt(const void* Data, UINTN Size) {
  return {static_cast<const UINT8*>(Data), Size};
}
inline MutableBytes MutableBytesAt(void* Data, UINTN Size) {
  return {static_cast<UINT8*>(Data), Size};
}

template <typename T>
requires std::is_trivially_copyable_v<T> Bytes BytesOf(const T& Object) {
  return BytesAt(&Object, sizeof(T));
}

template <typename T>
requires std::is_trivially_copyable_v<T> MutableBytes MutableBytesOf(T& Object) {
  return MutableBytesAt(&Object, sizeof(T));
}

// A field that is stored with its most significant byte first, and reads and assigns as a plain number.
template <typename T>
class BigEndian {
 public:
  BigEndian() = default;
  constexpr BigEndian(T Value) : Stored{} {
    for (UINTN Index = sizeof(T); Index-- > 0; Value >>= 8) {
      Stored[Index] = static_cast<UINT8>(Value);
    }
  }
  constexpr operator T() const {
    T Value = 0;
    for (const UINT8 Byte : Stored) {
      Value = static_cast<T>(Value << 8 | Byte);
    }
    return Value;
  }

 private:
  UINT8 Stored[sizeof(T)];
};

// Runs an action on every way out of a scope: `ScopeExit Close{[&] { File->Close(File); }};`
template <typename Action>
class [[nodiscard]] ScopeExit {
 public:
  explicit ScopeExit(Action OnExit) : OnExit{OnExit} {}
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;
  ~ScopeExit() { OnExit(); }

 private:
  Action OnExit;
};
