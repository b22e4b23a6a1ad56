// The boot maintenance manager, as the other setup pages know it.
#pragma once

#include <Base.h>

namespace Halvane {

// The names of the stores of its two form sets.
inline constexpr CHAR16 BMM_STORE_NAME[] = u"BmmData";
inline constexpr CHAR16 FE_STORE_NAME[] = u"FeData";

// Returns when the user leaves its main page.
EFI_STATUS BmmEnter();

}  // namespace Halvane
