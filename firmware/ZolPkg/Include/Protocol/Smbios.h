// The PI protocol over the machine's SMBIOS records, and the leading fields of the records that the firmware reads.
#pragma once

#include <Uefi/Types.h>

using EFI_SMBIOS_TYPE = UINT8;
using EFI_SMBIOS_HANDLE = UINT16;

// GetNext starts from this handle, and leaves it behind after the last record.
inline constexpr EFI_SMBIOS_HANDLE SMBIOS_HANDLE_PI_RESERVED = 0xFFFE;
inline constexpr EFI_SMBIOS_TYPE SMBIOS_TYPE_END_OF_TABLE = 127;

// Behind the Length bytes of a record come its strings, numbered from 1, and then two zero bytes in a row.
struct [[gnu::packed]] EFI_SMBIOS_TABLE_HEADER {
  EFI_SMBIOS_TYPE Type;
  UINT8 Length;
  EFI_SMBIOS_HANDLE Handle;
};
static_assert(sizeof(EFI_SMBIOS_TABLE_HEADER) == 4);

struct [[gnu::packed]] SMBIOS_BIOS_INFORMATION {
  static constexpr EFI_SMBIOS_TYPE Type = 0;
  EFI_SMBIOS_TABLE_HEADER Header;
  UINT8 Vendor;
  UINT8 BiosVersion;
};

struct [[gnu::packed]] SMBIOS_SYSTEM_INFORMATION {
  static constexpr EFI_SMBIOS_TYPE Type = 1;
  EFI_SMBIOS_TABLE_HEADER Header;
  UINT8 Manufacturer;
  UINT8 ProductName;
};

struct [[gnu::packed]] SMBIOS_PROCESSOR_INFORMATION {
  static constexpr EFI_SMBIOS_TYPE Type = 4;
  EFI_SMBIOS_TABLE_HEADER Header;
  UINT8 Socket;
  UINT8 ProcessorType;
  UINT8 ProcessorFamily;
  UINT8 ProcessorManufacturer;
  UINT64 ProcessorId;
  UINT8 ProcessorVersion;
  UINT8 Voltage;
  UINT16 ExternalClock;
  UINT16 MaxSpeed;
  UINT16 CurrentSpeed;  // In MHz.
};
static_assert(offsetof(SMBIOS_PROCESSOR_INFORMATION, CurrentSpeed) == 0x16);

struct [[gnu::packed]] SMBIOS_MEMORY_ARRAY_MAPPED_ADDRESS {
  static constexpr EFI_SMBIOS_TYPE Type = 19;
  EFI_SMBIOS_TABLE_HEADER Header;
  UINT32 StartingAddress;  // Both in KiB.
  UINT32 EndingAddress;
};

// The record as that layout, or null when it is of another type or too short.
template <typename Layout>
const Layout* SmbiosRecordAs(const EFI_SMBIOS_TABLE_HEADER* Record) {
  const bool Fits = Record->Type == Layout::Type && Record->Length >= sizeof(Layout);
  return Fits ? reinterpret_cast<const Layout*>(Record) : nullptr;
}

struct EFI_SMBIOS_PROTOCOL {
  static constexpr EFI_GUID Guid = "03583FF6-CB36-4940-947E-B9B39F4AFAF7"_guid;

  EFI_STATUS (*Add)(const EFI_SMBIOS_PROTOCOL* This, EFI_HANDLE Producer, EFI_SMBIOS_HANDLE* Handle,
                    const EFI_SMBIOS_TABLE_HEADER* Record);
  EFI_STATUS (*UpdateString)(const EFI_SMBIOS_PROTOCOL* This, EFI_SMBIOS_HANDLE* Handle, UINTN* StringNumber,
                             const CHAR8* String);
  EFI_STATUS (*Remove)(const EFI_SMBIOS_PROTOCOL* This, EFI_SMBIOS_HANDLE Handle);
  // Type and Producer may be null.
  EFI_STATUS (*GetNext)(const EFI_SMBIOS_PROTOCOL* This, EFI_SMBIOS_HANDLE* Handle, const EFI_SMBIOS_TYPE* Type,
                        const EFI_SMBIOS_TABLE_HEADER** Record, EFI_HANDLE* Producer);
  UINT8 MajorVersion;
  UINT8 MinorVersion;
};
