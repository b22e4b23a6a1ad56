// The PI architectural protocol through which the DXE core hands the machine to boot device selection.
#pragma once

#include <Base.h>

struct EFI_BDS_ARCH_PROTOCOL {
  static constexpr EFI_GUID Guid = "665E3FF6-46CC-11D4-9A38-0090273FC14D"_guid;

  // Never returns.
  void (*Entry)(EFI_BDS_ARCH_PROTOCOL* This);
};
