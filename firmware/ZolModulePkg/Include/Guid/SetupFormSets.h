// The form sets of the setup pages that the browser knows by name: it offers no hot keys on them.
#pragma once

#include <Base.h>

inline constexpr EFI_GUID SETUP_BOOT_MENU_FORMSET_GUID = "847BC3FE-B974-446D-9449-5AD5412E993B"_guid;
inline constexpr EFI_GUID SETUP_DEVICES_FORMSET_GUID = "3EBFA8E6-511D-4B5B-A95F-FB38260F1C27"_guid;
inline constexpr EFI_GUID SETUP_MAINTENANCE_FORMSET_GUID = "642237C7-35D4-472D-8365-12E0CCF27A22"_guid;
inline constexpr EFI_GUID SETUP_FILE_BROWSE_FORMSET_GUID = "1F2D63E1-FEBD-4DC7-9CC5-BA2B1CEF9C5B"_guid;
