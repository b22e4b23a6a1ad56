// The file of an image, wherever it comes from.
#pragma once

#include <Library/FileHandleLib.h>
#include <Library/PeCoffLib.h>
#include <Library/ProtocolLib.h>

namespace Core {

class ImageFile {
 public:
  void OpenBuffer(Bytes Buffer) { Contents = Buffer; }

  // From a firmware volume, a file system or a load-file device, whichever lies along the path and has the file.
  EFI_STATUS OpenPath(const EFI_DEVICE_PATH_PROTOCOL* Path, BOOLEAN BootPolicy);

  // The handle that delivered the file; none for a buffer.
  [[nodiscard]] PATH_MATCH Source() const { return Device; }

  // A context that reads nothing outside the file. It refers to this object.
  [[nodiscard]] PE_IMAGE_CONTEXT Context() const;

 private:
  EFI_STATUS OpenInVolume();
  EFI_STATUS OpenInFileSystem();
  EFI_STATUS OpenByLoadFile(BOOLEAN BootPolicy);
  EFI_STATUS ReadFromDisk(UINTN Offset, UINTN* Size, void* Buffer) const;

  PATH_MATCH Device;
  PoolPtr<UINT8> Owned;
  Bytes Contents;

  // A file on a disk is not held in memory: its sections are read straight to where they will run.
  FilePtr OnDisk;
  UINT64 SizeOnDisk = 0;
};

}  // namespace Core
