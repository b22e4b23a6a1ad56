// Files as strings, through the firmware's own file system. A program that uses it depends on UefiFileHandleLib.
#pragma once

#include <Library/FileHandleLib.h>
#include <Library/MemoryAllocationLib.h>

#include <optional>
#include <string>

inline constexpr UINT64 MODE_WRITE = EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE;
// UEFI accepts the create mode only together with read and write.
inline constexpr UINT64 MODE_CREATE = MODE_WRITE | EFI_FILE_MODE_CREATE;

// Bytes in which no block repeats another.
inline std::string Pattern(UINTN Size, UINT32 Seed = 1) {
  std::string Data(Size, 0);
  for (char& Byte : Data) {
    // The arithmetic wraps at 32 bits, and the top byte is taken because the low bits of such a
    // generator repeat soon. Seed 1 becomes 1'015'568'748, whose top byte is 0x3C. Equal seeds
    // give equal data.
    Seed = Seed * 1'664'525 + 1'013'904'223;
    Byte = static_cast<char>(Seed >> 24);
  }
  return Data;
}

inline EFI_STATUS WriteAt(const FilePtr& File, UINT64 Position, const std::string& Data) {
  UINTN Size = Data.size();
  RETURN_IF_ERROR(File->SetPosition(File.get(), Position));
  return FileDataWrite(File.get(), &Size, Data.data());
}

// Data goes over the start of an existing file; this function does no truncation of its own.
inline EFI_STATUS WriteFile(EFI_HANDLE Volume, const std::u16string& Path, const std::string& Data) {
  FilePtr File;
  RETURN_IF_ERROR(FileOpenOnVolume(Volume, Path.c_str(), MODE_CREATE, File));
  return WriteAt(File, 0, Data);
}

inline std::optional<std::string> ReadFile(EFI_HANDLE Volume, const std::u16string& Path) {
  FilePtr File;
  // A file that cannot be opened and one that cannot be read both give nothing.
  if (EFI_ERROR(FileOpenOnVolume(Volume, Path.c_str(), EFI_FILE_MODE_READ, File))) {
    return std::nullopt;
  }
  const PoolPtr<EFI_FILE_INFO> Info{FileInfoGet(File.get())};
  UINTN Size = Info->FileSize;
  std::string Data(Size, 0);
  return FileDataRead(File.get(), &Size, Data.data()) == EFI_SUCCESS ? std::optional{Data} : std::nullopt;
}
