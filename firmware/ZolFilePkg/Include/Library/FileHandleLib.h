// Helpers over the file protocol, and a handle that closes itself.
#pragma once

#include <Guid/FileInfo.h>
#include <Protocol/SimpleFileSystem.h>
#include <Uefi/Types.h>

#include <memory>

// The file's information in pool memory, which the caller frees. Null for a null file and on any failure.
EFI_FILE_INFO* FileInfoGet(EFI_FILE_PROTOCOL* FileHandle);
EFI_STATUS FileInfoSet(EFI_FILE_PROTOCOL* FileHandle, const EFI_FILE_INFO* FileInfo);
EFI_STATUS FileDataRead(EFI_FILE_PROTOCOL* FileHandle, UINTN* Size, void* Buffer);
EFI_STATUS FileDataWrite(EFI_FILE_PROTOCOL* FileHandle, UINTN* Size, const void* Buffer);
EFI_STATUS FileClose(EFI_FILE_PROTOCOL* FileHandle);

struct FileCloser {
  void operator()(EFI_FILE_PROTOCOL* FileHandle) const { FileClose(FileHandle); }
};

// An open file or directory.
using FilePtr = std::unique_ptr<EFI_FILE_PROTOCOL, FileCloser>;

// Opens the root directory of the file system on a handle.
EFI_STATUS FileOpenRoot(EFI_HANDLE FsHandle, FilePtr& Root);

// Opens a path from a directory on. What it creates is a plain file.
EFI_STATUS FileOpen(EFI_FILE_PROTOCOL* Directory, const CHAR16* Path, UINT64 Mode, FilePtr& File);

// Opens a path from the root of the file system on a handle.
EFI_STATUS FileOpenOnVolume(EFI_HANDLE FsHandle, const CHAR16* Path, UINT64 Mode, FilePtr& File);
