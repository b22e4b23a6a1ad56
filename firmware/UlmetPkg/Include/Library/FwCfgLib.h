// QEMU's firmware configuration interface: select an item, then read its bytes in order.
//
// Nothing may select another item until the read is over. Without the interface every read gives zeros.
#pragma once

#include <Uefi/SystemTable.h>

inline constexpr UINT16 FW_CFG_SELECTOR_PORT = 0x510;
inline constexpr UINT16 FW_CFG_DATA_PORT = 0x511;

// The files of the directory have item numbers beyond these.
enum FW_CFG_ITEM : UINT16 {
  FW_CFG_SIGNATURE = 0x00,
  FW_CFG_REVISION = 0x01,
  FW_CFG_KERNEL_SIZE = 0x08,
  FW_CFG_INITRD_SIZE = 0x0B,
  FW_CFG_KERNEL_DATA = 0x11,
  FW_CFG_INITRD_DATA = 0x12,
  FW_CFG_COMMAND_LINE_SIZE = 0x14,
  FW_CFG_COMMAND_LINE_DATA = 0x15,
  FW_CFG_SETUP_SIZE = 0x17,
  FW_CFG_SETUP_DATA = 0x18,
  FW_CFG_FILE_DIRECTORY = 0x19,
};

// The directory is a big-endian count followed by that many of these.
struct [[gnu::packed]] FW_CFG_FILE {
  BigEndian<UINT32> Size;
  BigEndian<UINT16> Select;
  UINT16 Reserved;
  CHAR8 Name[56];
};
static_assert(sizeof(FW_CFG_FILE) == 64);

EFI_STATUS FwCfgLibInit(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* SystemTable);
bool FwCfgIsPresent();

void FwCfgSelect(UINT16 Item);
void FwCfgRead(UINTN Size, void* Buffer);
UINT16 FwCfgRead16();
UINT32 FwCfgRead32();
UINT64 FwCfgRead64();

// Unsupported without the interface, not-found without the file.
EFI_STATUS FwCfgLookupFile(const CHAR8* Name, UINT32* Item, UINTN* Size);
