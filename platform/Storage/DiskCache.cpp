// Byte-wise access to a block device, through one window of cached blocks.
#include "Storage/DiskCache.h"

namespace Storage {

bool HasUsableMedium(const EFI_BLOCK_IO_PROTOCOL& Device) {
  const UINT32 BlockSize = Device.Media->BlockSize;
  return Device.Media->MediaPresent && std::has_single_bit(BlockSize) && BlockSize >= MIN_BLOCK_SIZE &&
         BlockSize <= MAX_BLOCK_SIZE;
}

DiskCache::DiskCache(EFI_BLOCK_IO_PROTOCOL& Device, UINTN WindowSize)
    : Device{Device},
      MediaId{Device.Media->MediaId},
      BlockSize{Device.Media->BlockSize},
      MediumSize{SizeOfMedium(*Device.Media)},
      WindowSize{WindowSize} {}

void DiskCache::KeepCopies(UINT32 Count, UINT64 Stride) {
  CopyCount = Count;
  CopyStride = Stride;
}

EFI_STATUS DiskCache::View(UINT64 Offset, Bytes& Cached) {
  if (Offset - WindowStart >= WindowLength) {
    RETURN_IF_ERROR(MoveTo(Offset));
  }
  Cached = Bytes{Window.get(), WindowLength}.subspan(Offset - WindowStart);
  return EFI_SUCCESS;
}

EFI_STATUS DiskCache::Read(UINT64 Offset, MutableBytes Buffer) {
  while (!Buffer.empty()) {
    UINTN Length = DirectLength(Offset, Buffer.size());
    if (Length != 0) {
      RETURN_IF_ERROR(Commit());
      RETURN_IF_ERROR(Device.ReadBlocks(&Device, MediaId, Offset / BlockSize, Length, Buffer.data()));
    } else {
      Bytes Cached;
      RETURN_IF_ERROR(View(Offset, Cached));
      Length = std::min(Cached.size(), Buffer.size());
      CopyMem(Buffer.data(), Cached.data(), Length);
    }
    Offset += Length;
    Buffer = Buffer.subspan(Length);
  }
  return EFI_SUCCESS;
}

EFI_STATUS DiskCache::Write(UINT64 Offset, Bytes Data) {
  while (!Data.empty()) {
    UINTN Length = DirectLength(Offset, Data.size());
    if (Length != 0) {
      RETURN_IF_ERROR(Commit());
      WindowLength = 0;
      RETURN_IF_ERROR(WriteBlocks(Offset, Data.first(Length)));
    } else {
      Bytes Cached;
      RETURN_IF_ERROR(View(Offset, Cached));
      Length = std::min(Cached.size(), Data.size());
      const UINTN Start = Offset - WindowStart;
      CopyMem(&Window[Start], Data.data(), Length);
      DirtyStart = std::min(DirtyStart, AlignDown(Start, BlockSize));
      DirtyEnd = std::max(DirtyEnd, AlignUp(Start + Length, BlockSize));
    }
    Offset += Length;
    Data = Data.subspan(Length);
  }
  return EFI_SUCCESS;
}

// Under QEMU each request costs a round trip to its block layer, and a file that is emptied and filled again mostly
// gets back the bytes that it had.
EFI_STATUS DiskCache::Commit() {
  const UINTN Start = std::exchange(DirtyStart, MAX_UINTN);
  return WriteChanged(Start, std::exchange(DirtyEnd, 0));
}

EFI_STATUS DiskCache::Commit(UINT64 Offset, UINT64 Length) {
  const UINT64 WindowEnd = WindowStart + WindowLength;
  if (Offset >= WindowEnd || Offset + Length <= WindowStart) {
    return EFI_SUCCESS;
  }
  const UINTN Start = AlignDown(std::max(Offset, WindowStart) - WindowStart, BlockSize);
  const UINTN End = AlignUp(std::min(Offset + Length, WindowEnd) - WindowStart, BlockSize);
  return WriteChanged(std::max(Start, DirtyStart), std::min(End, DirtyEnd));
}

EFI_STATUS DiskCache::WriteChanged(UINTN Start, UINTN End) {
  while (Start < End) {
    for (; Start < End && IsStored(Start); Start += BlockSize) {
    }
    UINTN Changed = Start;
    for (; Changed < End && !IsStored(Changed); Changed += BlockSize) {
    }
    if (Changed > Start) {
      if (Before != nullptr) {
        RETURN_IF_ERROR(Before->Commit());
      }
      RETURN_IF_ERROR(WriteBlocks(WindowStart + Start, {&Window[Start], Changed - Start}));
      CopyMem(&Stored()[Start], &Window[Start], Changed - Start);
    }
    Start = Changed;
  }
  return EFI_SUCCESS;
}

// A save compares each block that it touched with what the device holds. Byte by byte, that was most of the work of a
// save that changed nothing; so whole runs of 32 bytes are compared, four words a turn.
bool DiskCache::IsStored(UINTN Start) const {
  constexpr UINTN RUN = 4 * sizeof(UINT64);
  const UINT8* Meant = &Window[Start];
  const UINT8* Held = &Stored()[Start];
  const UINTN Runs = AlignDown(UINTN{BlockSize}, RUN);
  for (UINTN Offset = 0; Offset < Runs; Offset += RUN) {
    UINT64 Differences = 0;
#pragma clang loop unroll(full)
    for (UINTN Word = Offset; Word < Offset + RUN; Word += sizeof(UINT64)) {
      UINT64 Left;
      UINT64 Right;
      __builtin_memcpy(&Left, &Meant[Word], sizeof(Left));
      __builtin_memcpy(&Right, &Held[Word], sizeof(Right));
      Differences |= Left ^ Right;
    }
    if (Differences != 0) {
      return false;
    }
  }
  return DiffMem(&Meant[Runs], &Held[Runs], BlockSize - Runs) == 0;
}

EFI_STATUS DiskCache::MoveTo(UINT64 Offset) {
  if (Offset >= MediumSize) {
    return EFI_VOLUME_CORRUPTED;
  }
  RETURN_IF_ERROR(Commit());
  if (!Window) {
    Window.reset(static_cast<UINT8*>(PoolAllocate(2 * WindowSize)));
  }
  if (!Window) {
    return EFI_OUT_OF_RESOURCES;
  }
  WindowStart = AlignDown(Offset, BlockSize);
  WindowLength = 0;
  const UINTN Length = std::min(WindowSize, MediumSize - WindowStart);
  RETURN_IF_ERROR(Device.ReadBlocks(&Device, MediaId, WindowStart / BlockSize, Length, Window.get()));
  CopyMem(Stored(), Window.get(), Length);
  WindowLength = Length;
  return EFI_SUCCESS;
}

// How much of a transfer can bypass the window.
UINTN DiskCache::DirectLength(UINT64 Offset, UINTN Length) const {
  const bool Direct = Length >= WindowSize && Offset % BlockSize == 0 && RangeFits(Offset, Length, MediumSize);
  return Direct ? AlignDown(Length, BlockSize) : 0;
}

EFI_STATUS DiskCache::WriteBlocks(UINT64 Offset, Bytes Data) {
  EFI_STATUS Status = Failed ? EFI_DEVICE_ERROR : EFI_SUCCESS;
  for (UINT32 Copy = 0; Copy < CopyCount && !EFI_ERROR(Status); ++Copy) {
    Status = Device.WriteBlocks(&Device, MediaId, (Offset + Copy * CopyStride) / BlockSize, Data.size(), Data.data());
  }
  ++Writes;
  if (EFI_ERROR(Status)) {
    Failed = true;
    WindowLength = 0;
  }
  return Status;
}

}  // namespace Storage
