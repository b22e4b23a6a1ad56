// Helpers over the file protocol.
#include <Library/DebugLib.h>
#include <Library/FileHandleLib.h>
#include <Library/ProtocolLib.h>

EFI_FILE_INFO* FileInfoGet(EFI_FILE_PROTOCOL* FileHandle) {
  if (FileHandle == nullptr) {
    return nullptr;
  }
  PoolBuffer Info;
  Info.Fill(
      [&](UINTN* Size, void* Buffer) { return FileHandle->GetInfo(FileHandle, &EFI_FILE_INFO::Guid, Size, Buffer); });
  return Info.Take<EFI_FILE_INFO>().release();
}

EFI_STATUS FileInfoSet(EFI_FILE_PROTOCOL* FileHandle, const EFI_FILE_INFO* FileInfo) {
  ASSERT(FileHandle != nullptr);
  ASSERT(FileInfo != nullptr);
  return FileHandle->SetInfo(FileHandle, &EFI_FILE_INFO::Guid, FileInfo->Size, FileInfo);
}

EFI_STATUS FileDataRead(EFI_FILE_PROTOCOL* FileHandle, UINTN* Size, void* Buffer) {
  ASSERT(FileHandle != nullptr);
  return FileHandle->Read(FileHandle, Size, Buffer);
}

EFI_STATUS FileDataWrite(EFI_FILE_PROTOCOL* FileHandle, UINTN* Size, const void* Buffer) {
  ASSERT(FileHandle != nullptr);
  return FileHandle->Write(FileHandle, Size, Buffer);
}

EFI_STATUS FileClose(EFI_FILE_PROTOCOL* FileHandle) {
  ASSERT(FileHandle != nullptr);
  return FileHandle->Close(FileHandle);
}

EFI_STATUS FileOpenRoot(EFI_HANDLE FsHandle, FilePtr& Root) {
  auto* FileSystem = ProtocolOn<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL>(FsHandle);
  if (FileSystem == nullptr) {
    return EFI_UNSUPPORTED;
  }
  EFI_FILE_PROTOCOL* Opened = nullptr;
  RETURN_IF_ERROR(FileSystem->OpenVolume(FileSystem, &Opened));
  Root.reset(Opened);
  return EFI_SUCCESS;
}

EFI_STATUS FileOpen(EFI_FILE_PROTOCOL* Directory, const CHAR16* Path, UINT64 Mode, FilePtr& File) {
  EFI_FILE_PROTOCOL* Opened = nullptr;
  RETURN_IF_ERROR(Directory->Open(Directory, &Opened, Path, Mode, 0));
  File.reset(Opened);
  return EFI_SUCCESS;
}

EFI_STATUS FileOpenOnVolume(EFI_HANDLE FsHandle, const CHAR16* Path, UINT64 Mode, FilePtr& File) {
  FilePtr Root;
  RETURN_IF_ERROR(FileOpenRoot(FsHandle, Root));
  return FileOpen(Root.get(), Path, Mode, File);
}
