// The Linux kernel that the user gave QEMU with `-kernel`, `-initrd` and `-append`.
#pragma once

#include <Base.h>

// Returns only when there is no such kernel (not found) or it cannot be started, and has then kept no memory.
EFI_STATUS KernelBootFromFwCfg();
