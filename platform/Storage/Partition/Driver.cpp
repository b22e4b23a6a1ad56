// Makes a child for each partition of a medium.
#include "Storage/Partition/Driver.h"

#include "Storage/BlockDevice.h"
#include "Storage/DiskDriver.h"
#include "Storage/Partition/Tables.h"

namespace Partition {
namespace {

// A part of the medium that was in the parent device when the slice was made.
class Slice final : public Storage::BlockDevice {
 public:
  Slice(EFI_BLOCK_IO_PROTOCOL& Whole, const PARTITION& Place)
      : BlockDevice{*Whole.Media}, Whole{Whole}, Start{Place.Start} {
    Medium.LogicalPartition = true;
    Medium.LastBlock = Place.Blocks - 1;
  }

 private:
  EFI_STATUS Read(EFI_LBA Lba, MutableBytes Buffer) override {
    return Whole.ReadBlocks(&Whole, Medium.MediaId, Start + Lba, Buffer.size(), Buffer.data());
  }
  EFI_STATUS Write(EFI_LBA Lba, Bytes Data) override {
    return Whole.WriteBlocks(&Whole, Medium.MediaId, Start + Lba, Data.size(), Data.data());
  }
  EFI_STATUS Flush() override { return Whole.FlushBlocks(&Whole); }

  EFI_BLOCK_IO_PROTOCOL& Whole;
  const EFI_LBA Start;
};

class Partitions : public Storage::DriverOnDisk {
 public:
  static bool Supports(EFI_HANDLE Controller, EFI_DISK_IO_PROTOCOL&, RemainingPath) {
    const EFI_BLOCK_IO_PROTOCOL* Device = BlockIoOf(Controller);
    return Device != nullptr && !Device->Media->LogicalPartition;
  }

  EFI_STATUS Start(RemainingPath) {
    NoticeMediaChange();
    // A disk with a damaged table stays ours, or the remains of a volume that once filled it could be written to.
    const EFI_STATUS Status = AddSlices();
    return Status == EFI_VOLUME_CORRUPTED ? EFI_SUCCESS : Status;
  }

  // A new CD is picked up when its drive is next connected.
  EFI_STATUS Resume(RemainingPath) {
    NoticeMediaChange();
    if (Device().Media->MediaPresent && Device().Media->MediaId == MediaId && HasChildren()) {
      return EFI_ALREADY_STARTED;
    }
    RETURN_IF_ERROR(WithdrawAll());
    Slices.Truncate(0);
    return AddSlices();
  }

 private:
  // A drive learns of a change only when it is used.
  void NoticeMediaChange() const {
    EFI_BLOCK_IO_PROTOCOL& Disk = Device();
    if (!Disk.Media->RemovableMedia) {
      return;
    }
    if (const PoolPtr<void> Block{PoolAllocate(Disk.Media->BlockSize)}) {
      Disk.ReadBlocks(&Disk, Disk.Media->MediaId, 0, Disk.Media->BlockSize, Block.get());
    }
  }

  EFI_STATUS AddSlices() {
    EFI_BLOCK_IO_PROTOCOL& Disk = Device();
    MediaId = Disk.Media->MediaId;
    if (!Storage::HasUsableMedium(Disk)) {
      return EFI_NO_MEDIA;
    }
    SURVEY Survey{Disk};
    const EFI_STATUS Status = ReadElTorito(Survey);
    RETURN_IF_ERROR(Status == EFI_NOT_FOUND ? ReadMbr(Survey) : Status);
    for (const PARTITION& Place : Survey.Found) {
      if (!Slices.Append(PoolNew<Slice>(Disk, Place)) || !Slices.back()) {
        return EFI_OUT_OF_RESOURCES;
      }
      RETURN_IF_ERROR(AddChild(Place.Node.get(), Slices.back()->Protocol()));
    }
    return EFI_SUCCESS;
  }

  UINT32 MediaId = 0;
  PoolVector<PoolPtr<Slice>> Slices;
};

}  // namespace

EFI_STATUS Install() {
  return InstallDriver<Partitions>();
}

}  // namespace Partition
