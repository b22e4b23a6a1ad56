// A legacy BIOS whose table the test fills. It is installed for as long as it lives.
#pragma once

#include <Library/GenericBdsLib/Legacy.h>

#include <string>
#include <vector>

#include "Support/TestPath.h"

class LegacyBios : LEGACY_BIOS_SERVICES_PROTOCOL {
 public:
  struct BOOT_REQUEST {
    TestPath Path;
    ByteVector LoadOptions;
  };

  explicit LegacyBios(UINTN TableSize = 20);
  LegacyBios(const LegacyBios&) = delete;
  LegacyBios& operator=(const LegacyBios&) = delete;
  ~LegacyBios();

  // Type is a BBS_TYPE_... A name goes into the guest's real-mode memory.
  BBS_DEVICE_ENTRY& Plug(UINTN Index, UINT16 Type, const std::string& Name = {});
  void Unplug(UINTN Index) { Table.at(Index).Priority = BBS_PRIORITY_NO_DEVICE; }

  std::vector<BBS_DEVICE_ENTRY> Table;
  std::vector<BOOT_REQUEST> Boots;  // each of which came back with a device error

 private:
  EFI_HANDLE Handle = nullptr;
};

// The five groups of "LegacyDevOrder". An entry is a table index, with 0xFF00 added when it is disabled.
using LegacyGroups = std::array<std::vector<UINT16>, std::size(LEGACY_GROUP_TYPES)>;
ByteVector LegacyDevOrderValue(const LegacyGroups& Groups);
