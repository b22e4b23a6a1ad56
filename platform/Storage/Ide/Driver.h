// The driver that gives each disk and CD drive of a PCI IDE controller a block device.
#pragma once

#include <Base.h>

namespace Ide {

EFI_STATUS Install();

}  // namespace Ide
