// The growing buffer that opcodes are built in.
#include <Library/DebugLib.h>
#include <Library/HiiOpCodeLib.h>
#include <Library/MemoryAllocationLib.h>

namespace {

constexpr UINTN GROWTH = 512;

}  // namespace

OpCodeBufferPtr HiiOpCodeBufferNew() {
  PoolPtr<IFR_OPCODE_BUFFER> Record = PoolNew<IFR_OPCODE_BUFFER>();
  PoolPtr<UINT8[]> Area = PoolNewArray<UINT8>(GROWTH);
  if (!Record || !Area) {
    return nullptr;
  }
  *Record = {.Data = Area.release(), .Capacity = GROWTH, .Used = 0};
  return OpCodeBufferPtr{Record.release()};
}

void HiiOpCodeBufferFree(IFR_OPCODE_BUFFER* OpCodeHandle) {
  ASSERT(OpCodeHandle != nullptr);
  PoolFree(OpCodeHandle->Data);
  PoolFree(OpCodeHandle);
}

UINT8* HiiOpCodeBufferGrow(IFR_OPCODE_BUFFER* OpCodeHandle, UINTN Size) {
  ASSERT(OpCodeHandle != nullptr);
  if (OpCodeHandle->Used + Size > OpCodeHandle->Capacity) {
    const UINTN Capacity = OpCodeHandle->Capacity + Size + GROWTH;
    void* Buffer = PoolReallocate(OpCodeHandle->Capacity, Capacity, OpCodeHandle->Data);
    ASSERT(Buffer != nullptr);
    OpCodeHandle->Data = static_cast<UINT8*>(Buffer);
    OpCodeHandle->Capacity = Capacity;
  }
  return OpCodeHandle->Data + std::exchange(OpCodeHandle->Used, OpCodeHandle->Used + Size);
}

UINT8* HiiOpCodeAppendScoped(IFR_OPCODE_BUFFER* OpCodeHandle, void* OpCodeTemplate, UINT8 OpCode, UINTN OpCodeSize,
                             UINTN ExtensionSize, UINT8 Scope) {
  ASSERT(OpCodeTemplate != nullptr);
  ASSERT(OpCodeSize + ExtensionSize <= EFI_IFR_OP_HEADER::MAX_LENGTH, "(OpCodeSize + ExtensionSize) <= 0x7F");
  *static_cast<EFI_IFR_OP_HEADER*>(OpCodeTemplate) =
      EFI_IFR_OP_HEADER::Of(OpCode, OpCodeSize + ExtensionSize, (Scope & 1) != 0);
  return static_cast<UINT8*>(
      CopyMem(HiiOpCodeBufferGrow(OpCodeHandle, OpCodeSize + ExtensionSize), OpCodeTemplate, OpCodeSize));
}

UINT8* HiiOpCodeAppend(IFR_OPCODE_BUFFER* OpCodeHandle, void* OpCodeTemplate, UINT8 OpCode, UINTN OpCodeSize) {
  return HiiOpCodeAppendScoped(OpCodeHandle, OpCodeTemplate, OpCode, OpCodeSize, 0, 0);
}

UINT8* HiiOpCodeAppendRaw(IFR_OPCODE_BUFFER* OpCodeHandle, const void* RawBuffer, UINTN Size) {
  ASSERT(RawBuffer != nullptr);
  return static_cast<UINT8*>(CopyMem(HiiOpCodeBufferGrow(OpCodeHandle, Size), RawBuffer, Size));
}

UINT8* HiiOpCodeAppendBuffer(IFR_OPCODE_BUFFER* OpCodeHandle, const IFR_OPCODE_BUFFER* RawOpCodeHandle) {
  ASSERT(RawOpCodeHandle != nullptr);
  return HiiOpCodeAppendRaw(OpCodeHandle, RawOpCodeHandle->Data, RawOpCodeHandle->Used);
}
