// The boot manager page, which lists the options of "BootOrder" and boots the one that the user chooses.
#pragma once

#include <Base.h>

namespace Halvane {

EFI_STATUS InstallBootManagerPage();

// Returns when the user leaves the page, or the chosen option has failed or returned.
void ShowBootManager();

}  // namespace Halvane
