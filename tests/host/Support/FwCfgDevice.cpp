/*
 * Serves configuration items byte by byte through a selector port and a data port. Writing the
 * selector picks an item and rewinds to its start, and each read then moves on by one byte.
 * AddFile stores contents as an item and lists it in the directory item.
 */
#include "Support/FwCfgDevice.h"

#include <algorithm>
#include <iterator>

#include "Host/Machine.h"

FwCfgDevice::FwCfgDevice() {
  SetItem(FW_CFG_SIGNATURE, BytesOf(Signature32("QEMU")));
  SetItem(FW_CFG_REVISION, BytesOf(UINT32{1}));
  // An empty directory is just its count, which AddFile later overwrites in place.
  SetItem(FW_CFG_FILE_DIRECTORY, BytesOf(UINT32{0}));

  Host::gMachine.AttachPorts(FW_CFG_SELECTOR_PORT, 1, {}, [this](UINT16, UINTN, UINT32 Item) {
    Selected = static_cast<UINT16>(Item);
    Position = 0;
  });
  const auto ReadByte = [this](UINT16, UINTN) -> UINT32 {
    const std::vector<UINT8>& Data = Items[Selected];
    return Position < Data.size() ? Data[Position++] : 0;
  };
  Host::gMachine.AttachPorts(FW_CFG_DATA_PORT, 1, ReadByte, {});
}

void FwCfgDevice::SetItem(UINT16 Item, Bytes Data) {
  Items[Item].assign(Data.begin(), Data.end());
}

UINT16 FwCfgDevice::AddFile(const std::string& Name, Bytes Data) {
  constexpr UINT16 FIRST_FILE_ITEM = 0x20;
  // The first file becomes item 0x20 and the second 0x21. FileCount is already raised when the
  // directory's count is written, in big-endian order.
  const UINT16 Item = FIRST_FILE_ITEM + FileCount++;
  SetItem(Item, Data);

  FW_CFG_FILE File{.Size = static_cast<UINT32>(Data.size()), .Select = Item};
  Name.copy(File.Name, sizeof(File.Name));
  std::vector<UINT8>& Directory = Items[FW_CFG_FILE_DIRECTORY];
  std::ranges::copy(BytesOf(BigEndian<UINT32>{FileCount}), Directory.begin());
  std::ranges::copy(BytesOf(File), std::back_inserter(Directory));
  return Item;
}
