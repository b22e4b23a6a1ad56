// QEMU's firmware configuration interface, through its two ports.
#include <Library/BaseMemoryLib.h>
#include <Library/DebugLib.h>
#include <Library/FwCfgLib.h>
#include <Library/Hardware.h>
#include <Library/IoLib.h>
#include <Library/StringLib.h>

#include <algorithm>

namespace {

bool mPresent;

void PortReadFifo8(UINT16 Port, UINTN Count, void* Buffer) {
  PortReadString8(Port, MutableBytesAt(Buffer, Count));
}

template <typename T>
T ReadValue() {
  T Value{};
  FwCfgRead(sizeof(Value), &Value);
  return Value;
}

// A name that fills its field has no terminator.
bool HasName(const FW_CFG_FILE& File, const CHAR8* Name) {
  const UINTN Length = std::ranges::find(File.Name, '\0') - File.Name;
  return BytesEqual(BytesAt(File.Name, Length), BytesAt(Name, AsciiStrLen(Name)));
}

}  // namespace

EFI_STATUS FwCfgLibInit(EFI_HANDLE /*ImageHandle*/, EFI_SYSTEM_TABLE* /*SystemTable*/) {
  // Otherwise the probe's own reads would not reach the port.
  mPresent = true;

  FwCfgSelect(FW_CFG_SIGNATURE);
  const UINT32 Signature = FwCfgRead32();
  DEBUG(ERRLVL_INFO, "FW CFG Signature: 0x%x\n", Signature);
  FwCfgSelect(FW_CFG_REVISION);
  const UINT32 Revision = FwCfgRead32();
  DEBUG(ERRLVL_INFO, "FW CFG Revision: 0x%x\n", Revision);

  mPresent = Signature == Signature32("QEMU") && Revision != 0;
  DEBUG(ERRLVL_INFO, mPresent ? "QemuFwCfg interface is supported.\n" : "QemuFwCfg interface not supported.\n");
  return EFI_SUCCESS;
}

bool FwCfgIsPresent() {
  return mPresent;
}

void FwCfgSelect(UINT16 Item) {
  DEBUG(ERRLVL_INFO, "Select Item: 0x%x\n", Item);
  PortWrite16(FW_CFG_SELECTOR_PORT, Item);
}

void FwCfgRead(UINTN Size, void* Buffer) {
  if (mPresent) {
    PortReadFifo8(FW_CFG_DATA_PORT, Size, Buffer);
  } else {
    ClearMem(Buffer, Size);
  }
}

UINT16 FwCfgRead16() {
  return ReadValue<UINT16>();
}

UINT32 FwCfgRead32() {
  return ReadValue<UINT32>();
}

UINT64 FwCfgRead64() {
  return ReadValue<UINT64>();
}

EFI_STATUS FwCfgLookupFile(const CHAR8* Name, UINT32* Item, UINTN* Size) {
  if (!mPresent) {
    return EFI_UNSUPPORTED;
  }

  FwCfgSelect(FW_CFG_FILE_DIRECTORY);
  for (UINT32 Left = ReadValue<BigEndian<UINT32>>(); Left > 0; --Left) {
    if (const auto File = ReadValue<FW_CFG_FILE>(); HasName(File, Name)) {
      *Item = File.Select;
      *Size = File.Size;
      return EFI_SUCCESS;
    }
  }
  return EFI_NOT_FOUND;
}
