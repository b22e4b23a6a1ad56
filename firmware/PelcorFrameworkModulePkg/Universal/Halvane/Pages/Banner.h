// The lines at the top of the front page, which describe the machine.
#pragma once

#include "Halvane/Pages/SetupPage.h"

namespace Halvane {

// A line for which SMBIOS has no record keeps its text.
void FillFrontPageBanner(const SetupPage& FrontPage);

}  // namespace Halvane
