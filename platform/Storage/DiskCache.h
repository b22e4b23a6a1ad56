// Byte-wise access to a block device, through one window of cached blocks.
#pragma once

#include <Library/MemoryAllocationLib.h>
#include <Protocol/BlockIo.h>

namespace Storage {

inline constexpr UINT32 MIN_BLOCK_SIZE = 512;
inline constexpr UINT32 MAX_BLOCK_SIZE = 4_KiB;

// Whether there is a medium, with blocks that a cache can hold.
bool HasUsableMedium(const EFI_BLOCK_IO_PROTOCOL& Device);

inline UINT64 SizeOfMedium(const EFI_BLOCK_IO_MEDIA& Media) {
  return (Media.LastBlock + 1) * Media.BlockSize;
}

// Transfers of a window's size or more go straight between the device and the caller's buffer. Smaller writes stay in
// the window until Commit, or until the window moves on; then only the blocks that differ from the device's are sent.
// A range outside the medium gives EFI_VOLUME_CORRUPTED, since every offset comes from a table on the disk.
class DiskCache {
 public:
  DiskCache(EFI_BLOCK_IO_PROTOCOL& Device, UINTN WindowSize);

  // From now on each committed block is also written Stride bytes further on, until there are Count copies.
  void KeepCopies(UINT32 Count, UINT64 Stride);

  // The cached bytes from Offset on: at least the rest of that block. They last until the next call.
  EFI_STATUS View(UINT64 Offset, Bytes& Cached);

  EFI_STATUS Read(UINT64 Offset, MutableBytes Buffer);
  EFI_STATUS Write(UINT64 Offset, Bytes Data);
  EFI_STATUS Commit();
  // Only what lies in the range: the rest waits for a later commit.
  EFI_STATUS Commit(UINT64 Offset, UINT64 Length);

  // Before this cache sends anything, Earlier sends what it holds.
  void WritesAfter(DiskCache& Earlier) { Before = &Earlier; }

  UINTN WriteCount() const { return Writes; }

  // After a failed write nobody knows what the disk holds, so no further one is tried.
  bool HasFailed() const { return Failed; }

 private:
  EFI_STATUS MoveTo(UINT64 Offset);
  UINTN DirectLength(UINT64 Offset, UINTN Length) const;
  EFI_STATUS WriteBlocks(UINT64 Offset, Bytes Data);
  EFI_STATUS WriteChanged(UINTN Start, UINTN End);
  bool IsStored(UINTN Start) const;
  UINT8* Stored() const { return &Window[WindowSize]; }

  EFI_BLOCK_IO_PROTOCOL& Device;
  const UINT32 MediaId;
  const UINT32 BlockSize;
  const UINT64 MediumSize;
  const UINTN WindowSize;
  UINT32 CopyCount = 1;
  UINT64 CopyStride = 0;
  UINTN Writes = 0;
  bool Failed = false;
  DiskCache* Before = nullptr;

  PoolPtr<UINT8[]> Window;  // Twice the window's size: the bytes as they are meant to be, then as the device has them.
  UINT64 WindowStart = 0;
  UINTN WindowLength = 0;
  UINTN DirtyStart = MAX_UINTN;
  UINTN DirtyEnd = 0;
};

}  // namespace Storage
