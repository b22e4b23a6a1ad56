// QEMU's side of the firmware configuration interface. Call FwCfgLibInit once it exists.
#pragma once

#include <Library/FwCfgLib.h>

#include <map>
#include <string>
#include <vector>

class FwCfgDevice {
 public:
  FwCfgDevice();
  FwCfgDevice(const FwCfgDevice&) = delete;

  // An item reads as zeros behind its end.
  void SetItem(UINT16 Item, Bytes Data);
  // Returns the file's item number.
  UINT16 AddFile(const std::string& Name, Bytes Data);

 private:
  std::map<UINT16, std::vector<UINT8>> Items;
  UINT16 FileCount = 0;
  UINT16 Selected = 0;
  UINTN Position = 0;
};
