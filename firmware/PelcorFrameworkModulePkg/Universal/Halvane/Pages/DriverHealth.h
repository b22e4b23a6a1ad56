// The driver health page, which lists what the drivers report and lets the user have it repaired.
#pragma once

#include <Uefi/Hii.h>

namespace Halvane {

inline constexpr EFI_FORM_ID FORM_DRIVER_HEALTH = 0x1003;

EFI_STATUS InstallDriverHealthPage();

// Shows the page anew after each repair, until the user leaves it.
void ShowDriverHealthPage();

}  // namespace Halvane
