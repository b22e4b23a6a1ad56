// UEFI file systems: a volume and the handles of its open files and directories.
#pragma once

#include <Base.h>

// Open modes. Only read, read and write, and all three are valid.
inline constexpr UINT64 EFI_FILE_MODE_READ = 0x01;
inline constexpr UINT64 EFI_FILE_MODE_WRITE = 0x02;
inline constexpr UINT64 EFI_FILE_MODE_CREATE = 0x8000'0000'0000'0000;

// File attributes
inline constexpr UINT64 EFI_FILE_READ_ONLY = 0x01;
inline constexpr UINT64 EFI_FILE_HIDDEN = 0x02;
inline constexpr UINT64 EFI_FILE_SYSTEM = 0x04;
inline constexpr UINT64 EFI_FILE_DIRECTORY = 0x10;
inline constexpr UINT64 EFI_FILE_ARCHIVE = 0x20;
inline constexpr UINT64 EFI_FILE_VALID_ATTR = 0x37;

// The position that SetPosition takes for the end of the file.
inline constexpr UINT64 EFI_FILE_END_POSITION = MAX_UINT64;

inline constexpr UINT64 EFI_FILE_PROTOCOL_REVISION = 0x0001'0000;

struct EFI_FILE_PROTOCOL {
  UINT64 Revision;
  EFI_STATUS (*Open)(EFI_FILE_PROTOCOL* This, EFI_FILE_PROTOCOL** File, const CHAR16* Path, UINT64 Mode, UINT64 Attrs);
  EFI_STATUS (*Close)(EFI_FILE_PROTOCOL* This);
  EFI_STATUS (*Delete)(EFI_FILE_PROTOCOL* This);  // Closes the handle too, whatever it returns.
  // A directory gives one EFI_FILE_INFO a call, and size 0 after the last.
  EFI_STATUS (*Read)(EFI_FILE_PROTOCOL* This, UINTN* Size, void* Buffer);
  EFI_STATUS (*Write)(EFI_FILE_PROTOCOL* This, UINTN* Size, const void* Buffer);
  EFI_STATUS (*GetPosition)(EFI_FILE_PROTOCOL* This, UINT64* Position);
  EFI_STATUS (*SetPosition)(EFI_FILE_PROTOCOL* This, UINT64 Position);
  EFI_STATUS (*GetInfo)(EFI_FILE_PROTOCOL* This, const EFI_GUID* Type, UINTN* Size, void* Buffer);
  EFI_STATUS (*SetInfo)(EFI_FILE_PROTOCOL* This, const EFI_GUID* Type, UINTN Size, const void* Buffer);
  EFI_STATUS (*Flush)(EFI_FILE_PROTOCOL* This);
};
static_assert(sizeof(EFI_FILE_PROTOCOL) == 88);

inline constexpr UINT64 EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_REVISION = 0x0001'0000;

struct EFI_SIMPLE_FILE_SYSTEM_PROTOCOL {
  static constexpr EFI_GUID Guid = "964E5B22-6459-11D2-8E39-00A0C969723B"_guid;

  UINT64 Revision;
  EFI_STATUS (*OpenVolume)(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* This, EFI_FILE_PROTOCOL** Root);
};
static_assert(sizeof(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL) == 16);
