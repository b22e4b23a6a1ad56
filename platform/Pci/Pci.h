// The PCI root bridge, and the driver that gives each function of bus 0 its addresses and a handle.
#pragma once

#include <Base.h>

namespace Pci {

EFI_STATUS Install();

}  // namespace Pci
