// What the services table offers for CPU I/O and PCI configuration, until a module puts its own PPI there.
#pragma once

#include <Ppi/CpuIo.h>
#include <Ppi/PciCfg2.h>

namespace Ostrel {

extern const EFI_PEI_CPU_IO_PPI DEFAULT_CPU_IO;
extern const EFI_PEI_PCI_CFG2_PPI DEFAULT_PCI_CFG;

}  // namespace Ostrel
