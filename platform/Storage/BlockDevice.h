// What all block devices share: the protocol, and the checks that UEFI asks for before a transfer.
#pragma once

#include <Protocol/BlockIo.h>

namespace Storage {

inline constexpr UINT32 CD_BLOCK_SIZE = 2048;

class BlockDevice : public EFI_BLOCK_IO_PROTOCOL {
 public:
  BlockDevice(const BlockDevice&) = delete;
  BlockDevice& operator=(const BlockDevice&) = delete;

  const EFI_BLOCK_IO_PROTOCOL* Protocol() const { return this; }

 protected:
  explicit BlockDevice(const EFI_BLOCK_IO_MEDIA& Initial);
  ~BlockDevice() = default;

  // These are called at callback priority, with one or more whole blocks that lie on the medium.
  virtual EFI_STATUS Read(EFI_LBA /*Lba*/, MutableBytes /*Buffer*/) { return EFI_UNSUPPORTED; }
  virtual EFI_STATUS Write(EFI_LBA /*Lba*/, Bytes /*Data*/) { return EFI_WRITE_PROTECTED; }

  virtual EFI_STATUS Flush() { return EFI_SUCCESS; }

  // A drive that was empty gets the chance to find a medium before each request.
  virtual void LookForMedium() {}

  EFI_BLOCK_IO_MEDIA Medium;

 private:
  static EFI_STATUS OnRead(EFI_BLOCK_IO_PROTOCOL* This, UINT32 MediaId, EFI_LBA Lba, UINTN Size, void* Buffer);
  static EFI_STATUS OnWrite(EFI_BLOCK_IO_PROTOCOL* This, UINT32 MediaId, EFI_LBA Lba, UINTN Size, const void* Buffer);
  static EFI_STATUS OnFlush(EFI_BLOCK_IO_PROTOCOL* This);

  EFI_STATUS Admit(UINT32 MediaId, EFI_LBA Lba, UINTN Size, const void* Buffer);
};

}  // namespace Storage
