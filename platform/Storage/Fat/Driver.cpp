// Mounts FAT volumes.
#include "Storage/Fat/Driver.h"

#include <Library/EventLib.h>

#include "Storage/DiskDriver.h"
#include "Storage/Fat/File.h"

namespace Fat {
namespace {

class FileSystem : public Storage::DriverOnDisk, EFI_SIMPLE_FILE_SYSTEM_PROTOCOL {
 public:
  FileSystem() : EFI_SIMPLE_FILE_SYSTEM_PROTOCOL{EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_REVISION, OnOpenVolume} {}

  ~FileSystem() {
    if (Root) {
      Root->Owner().Detach();
    }
  }

  static bool Supports(EFI_HANDLE Controller, EFI_DISK_IO_PROTOCOL&, RemainingPath) {
    const EFI_BLOCK_IO_PROTOCOL* Device = BlockIoOf(Controller);
    return Device != nullptr && Storage::HasUsableMedium(*Device);
  }

  EFI_STATUS Start(RemainingPath) {
    EFI_BLOCK_IO_PROTOCOL& Device = this->Device();
    BOOT_SECTOR Boot;
    RETURN_IF_ERROR(Storage::DiskCache(Device, Device.Media->BlockSize).Read(0, MutableBytesOf(Boot)));
    const std::optional<GEOMETRY> Geometry = GeometryOf(Boot, Storage::SizeOfMedium(*Device.Media));
    if (!Geometry) {
      return EFI_UNSUPPORTED;
    }
    RETURN_IF_ERROR(Node::OpenRoot(PoolNew<Volume>(Device, *Geometry), Root));
    return Publish<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL>(this);
  }

 private:
  static EFI_STATUS OnOpenVolume(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* This, EFI_FILE_PROTOCOL** Handle) {
    const TplGuard Exclusive{TPL_CALLBACK};
    Node& Root = *static_cast<FileSystem*>(This)->Root;
    RETURN_IF_ERROR(Root.Owner().CheckMedium());
    return Handle != nullptr ? NewHandle(Root.Share(), true, Handle) : EFI_INVALID_PARAMETER;
  }

  NodeRef Root;
};

}  // namespace

EFI_STATUS Install() {
  return InstallDriver<FileSystem>();
}

}  // namespace Fat
