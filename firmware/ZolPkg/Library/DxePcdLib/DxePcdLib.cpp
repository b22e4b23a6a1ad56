// The dynamic settings, through the PCD protocol.
#include <Library/DebugLib.h>
#include <Library/DxePcdLib.h>
#include <Library/ProtocolLib.h>

namespace {

PCD_SERVICE_PROTOCOL* mPcd;

}  // namespace

PCD_SERVICE_PROTOCOL* PcdProtocolGet() {
  if (mPcd == nullptr) {
    ASSERT_EFI_ERROR(LocateProtocol(mPcd));
    ASSERT(mPcd != nullptr);
  }
  return mPcd;
}

UINT16 PcdTokenGet16(UINTN TokenNumber) {
  return PcdProtocolGet()->GetU16(TokenNumber);
}

BOOLEAN PcdTokenGetBool(UINTN TokenNumber) {
  return PcdProtocolGet()->GetBoolean(TokenNumber);
}

UINT16 PcdTokenSet16(UINTN TokenNumber, UINT16 Value) {
  ASSERT_EFI_ERROR(PcdProtocolGet()->SetU16(TokenNumber, Value));
  return Value;
}

UINT64 PcdTokenSet64(UINTN TokenNumber, UINT64 Value) {
  ASSERT_EFI_ERROR(PcdProtocolGet()->SetU64(TokenNumber, Value));
  return Value;
}

BOOLEAN PcdTokenSetBool(UINTN TokenNumber, BOOLEAN Value) {
  ASSERT_EFI_ERROR(PcdProtocolGet()->SetBoolean(TokenNumber, Value));
  return Value;
}
