// The time services, over the battery-backed clock of the PC.
#pragma once

#include <Uefi/RuntimeServices.h>

namespace Runtime {

EFI_STATUS GetTime(EFI_TIME* Time, EFI_TIME_CAPABILITIES* Capabilities);
EFI_STATUS SetTime(const EFI_TIME* Time);
EFI_STATUS GetWakeupTime(BOOLEAN* Enabled, BOOLEAN* Pending, EFI_TIME* Time);
EFI_STATUS SetWakeupTime(BOOLEAN Enable, const EFI_TIME* Time);

}  // namespace Runtime
