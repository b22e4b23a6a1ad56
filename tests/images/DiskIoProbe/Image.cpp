// A loader that reads and writes the partition it was loaded from through that partition's Disk I/O, at offsets that
// are no multiple of a block, and returns. The test fills the last mebibyte of the partition with bytes that it can
// tell: each is its offset in the partition modulo 251.
#include <Library/DebugLib.h>
#include <Library/DriverEntryPoint.h>
#include <Library/ProtocolLib.h>
#include <Protocol/BlockIo.h>
#include <Protocol/DiskIo.h>
#include <Protocol/LoadedImage.h>

namespace {

constexpr UINT8 Expected(UINT64 Offset) {
  return Offset % 251;
}

// A range in the marked mebibyte is read, compared, turned over and written back, and then read again.
EFI_STATUS Check(EFI_DISK_IO_PROTOCOL& Disk, UINT32 MediaId, UINT64 Offset, UINTN Length) {
  const PoolPtr<UINT8[]> Buffer{static_cast<UINT8*>(PoolAllocate(Length))};
  if (!Buffer) {
    return EFI_OUT_OF_RESOURCES;
  }
  RETURN_IF_ERROR(Disk.ReadDisk(&Disk, MediaId, Offset, Length, Buffer.get()));
  for (UINTN Index = 0; Index < Length; ++Index) {
    if (Buffer[Index] != Expected(Offset + Index)) {
      return EFI_CRC_ERROR;
    }
    Buffer[Index] ^= 0xFF;
  }
  RETURN_IF_ERROR(Disk.WriteDisk(&Disk, MediaId, Offset, Length, Buffer.get()));
  SetMem(Buffer.get(), Length, 0);
  RETURN_IF_ERROR(Disk.ReadDisk(&Disk, MediaId, Offset, Length, Buffer.get()));
  for (UINTN Index = 0; Index < Length; ++Index) {
    if (Buffer[Index] != static_cast<UINT8>(~Expected(Offset + Index))) {
      return EFI_CRC_ERROR;
    }
  }
  return EFI_SUCCESS;
}

EFI_STATUS Probe(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* /*SystemTable*/) {
  const EFI_HANDLE Device = ProtocolOn<EFI_LOADED_IMAGE_PROTOCOL>(ImageHandle)->DeviceHandle;
  auto* Disk = ProtocolOn<EFI_DISK_IO_PROTOCOL>(Device);
  const auto* Blocks = ProtocolOn<EFI_BLOCK_IO_PROTOCOL>(Device);
  if (Disk == nullptr || Blocks == nullptr) {
    DEBUG(ERRLVL_ERROR, "Disk I/O: none on the loader's device\n");
    return EFI_UNSUPPORTED;
  }
  const UINT32 MediaId = Blocks->Media->MediaId;
  const UINT64 Size = (Blocks->Media->LastBlock + 1) * Blocks->Media->BlockSize;
  DEBUG(ERRLVL_INFO, "Disk I/O: inside %r\n", Check(*Disk, MediaId, Size - 1'000'003, 70'001));
  DEBUG(ERRLVL_INFO, "Disk I/O: at the end %r\n", Check(*Disk, MediaId, Size - 1'001, 1'001));
  UINT8 Byte = 0;
  DEBUG(ERRLVL_INFO, "Disk I/O: past the end %r\n", Disk->ReadDisk(Disk, MediaId, Size - 1, 2, &Byte));
  DEBUG(ERRLVL_INFO, "Disk I/O: another medium %r\n", Disk->ReadDisk(Disk, MediaId + 1, 0, 1, &Byte));
  return EFI_SUCCESS;
}

constexpr EFI_IMAGE_ENTRY_POINT CONSTRUCTORS[] = {BootServicesTableInit};
constexpr DRIVER_IMAGE IMAGE{.Constructors = CONSTRUCTORS, .Entry = Probe};

}  // namespace

extern "C" EFI_STATUS DiskIoProbeEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* SystemTable) {
  return DriverImageEntry(IMAGE, ImageHandle, SystemTable);
}
