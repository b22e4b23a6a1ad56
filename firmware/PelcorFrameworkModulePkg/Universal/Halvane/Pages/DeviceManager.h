// The device manager, which leads to the setup form sets of other drivers and to the driver health page.
#pragma once

#include <Uefi/Hii.h>

namespace Halvane {

// The front page's link to it.
inline constexpr EFI_QUESTION_ID QUESTION_DEVICE_MANAGER = 0x8567;

EFI_STATUS InstallDeviceManagerPages();

// Shows one of its forms and what the user opens from there. To be called again for as long as it leaves
// QUESTION_DEVICE_MANAGER in gPageQuestionKey.
EFI_STATUS ShowDeviceManager();

}  // namespace Halvane
