// The configuration table through which drivers find the HOB list.
#pragma once

#include <Base.h>

inline constexpr EFI_GUID EFI_HOB_LIST_GUID = "7739F24C-93D7-11D4-9A3A-0090273FC14D"_guid;
