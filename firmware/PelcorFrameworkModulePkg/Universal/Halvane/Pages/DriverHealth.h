// The driver health page, which lists what the drivers report and lets the user have it repaired.
#pragma once

#include "Halvane/Pages/SetupPage.h"

namespace Halvane {

inline constexpr EFI_GUID SETUP_HEALTH_FORMSET_GUID = "F76E0A70-B5ED-4C38-AC9A-E5F54BF16E34"_guid;
inline constexpr EFI_FORM_ID FORM_DRIVER_HEALTH = 0x1003;

PageCallback DriverHealthQuestionCallback;

// Shows the page anew after each repair, until the user leaves it.
void ShowDriverHealthPage(SetupPage& Page);

}  // namespace Halvane
