// The countdown during which a key opens the setup menus.
#pragma once

#include <Uefi/Types.h>

namespace Halvane {

// Timeout is in the timers' units; with 0 it waits for the event alone.
EFI_STATUS WaitEventOrTimeout(EFI_EVENT Event, UINT64 Timeout);

// Success when a key asks for the setup menus. Time-out when the time is up, or the key was Enter.
EFI_STATUS RunBootCountdown(UINT16 Seconds);

}  // namespace Halvane
