// Installed, without an interface, once the boot mode is final.
#pragma once

#include <Base.h>

inline constexpr EFI_GUID EFI_PEI_MASTER_BOOT_MODE_PPI = "7408D748-FC8C-4EE6-9288-C4BEC092A410"_guid;
