// The two boot services that are about time but not about events of the caller's own.
#pragma once

#include <Base.h>

namespace Core {

EFI_STATUS Stall(UINTN Microseconds);
EFI_STATUS SetWatchdogTimer(UINTN Seconds, UINT64 Code, UINTN DataSize, const CHAR16* Data);

}  // namespace Core
