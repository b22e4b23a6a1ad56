// Installed, without an interface, once the boot mode is final.
#pragma once

#include <Base.h>

struct EFI_PEI_MASTER_BOOT_MODE_PPI {
  static constexpr EFI_GUID Guid = "7408D748-FC8C-4EE6-9288-C4BEC092A410"_guid;
};
