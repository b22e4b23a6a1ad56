// Pool memory that knows its size.
#include <Library/PoolBuffer.h>

namespace {

// Enough for an aligned UCS-2 terminator behind an odd number of bytes.
constexpr UINTN TERMINATOR_ROOM = 3;

}  // namespace

PoolBuffer::PoolBuffer(UINTN Size) : Used{Size} {
  if (Size <= MAX_UINTN - TERMINATOR_ROOM) {
    Block.reset(static_cast<UINT8*>(PoolAllocateZeroed(Size + TERMINATOR_ROOM)));
  }
}

EFI_STATUS PoolBuffer::FillFrom(void* Scratch, const void* Context, EFI_STATUS (*Get)(const void*, UINTN*, void*)) {
  Block.reset();
  UINTN Size = 0;
  if (const EFI_STATUS Status = Get(Context, &Size, Scratch); Status != EFI_BUFFER_TOO_SMALL) {
    return Status;
  }

  PoolBuffer Filled{Size};
  if (!Filled) {
    return EFI_OUT_OF_RESOURCES;
  }
  RETURN_IF_ERROR(Get(Context, &Size, Filled.Data()));
  Filled.Used = std::min(Filled.Used, Size);
  *this = std::move(Filled);
  return EFI_SUCCESS;
}
