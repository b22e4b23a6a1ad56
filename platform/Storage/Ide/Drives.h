// IDE disks and CD drives as block devices.
#pragma once

#include "Storage/BlockDevice.h"
#include "Storage/Ide/Channel.h"

namespace Ide {

class Drive : public Storage::BlockDevice {
 protected:
  Drive(Channel& Cable, UINT8 Unit, const EFI_BLOCK_IO_MEDIA& Initial)
      : BlockDevice{Initial}, Cable{Cable}, Unit{Unit} {}
  ~Drive() = default;

  // Splits a request into the pieces that one command can move.
  EFI_STATUS Transfer(Direction Way, EFI_LBA Lba, MutableBytes Data);

  Channel& Cable;
  const UINT8 Unit;

 private:
  EFI_STATUS TransferThroughCopy(Direction Way, EFI_LBA Lba, MutableBytes Piece);
  virtual EFI_STATUS TransferPiece(Direction /*Way*/, EFI_LBA /*Lba*/, MutableBytes /*Piece*/) {
    return EFI_UNSUPPORTED;
  }
};

class Disk final : public Drive {
 public:
  // Whether the disk has DMA, 48-bit addresses, and any sectors.
  static bool IsUsable(const IDENTITY& Identity);

  Disk(Channel& Cable, UINT8 Unit, const IDENTITY& Identity);

 private:
  EFI_STATUS Read(EFI_LBA Lba, MutableBytes Buffer) override;
  EFI_STATUS Write(EFI_LBA Lba, Bytes Data) override;
  EFI_STATUS Flush() override;
  EFI_STATUS TransferPiece(Direction Way, EFI_LBA Lba, MutableBytes Piece) override;
};

class CdDrive final : public Drive {
 public:
  CdDrive(Channel& Cable, UINT8 Unit);

 private:
  EFI_STATUS Read(EFI_LBA Lba, MutableBytes Buffer) override;
  void LookForMedium() override;
  EFI_STATUS TransferPiece(Direction Way, EFI_LBA Lba, MutableBytes Piece) override;
};

}  // namespace Ide
