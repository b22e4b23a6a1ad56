// The IFR parser.
#pragma once

#include "LorimelDxe/FormSet/Records.h"

namespace Lorimel {

// Whether a numeric question may be marked as naming its value by the decimal text of its offset.
inline FIXED bool PcdLegacyVarNameSupport = false;

inline constexpr UINTN BANNER_ROWS = 6;
inline constexpr UINTN BANNER_COLUMNS = 3;  // left, centre, right

// The banner strings of the front page, by row and column; 0 is an empty cell. Parsing a front page fills it.
inline std::array<std::array<EFI_STRING_ID, BANNER_COLUMNS>, BANNER_ROWS> gBannerData{};

// Builds the records of a form set whose handles, GUID and IFR are set. The IFR comes from any driver: what the
// encoding does not allow gives invalid-parameter, and an END too many access-denied. A failure undoes nothing.
EFI_STATUS ParseFormSetIfr(FORMSET_RECORD& FormSet);

// Parses do not nest, but one evaluates the disable-ifs outside its forms, and an expression can ask for a form set.
bool ParseIsRunning();

}  // namespace Lorimel
