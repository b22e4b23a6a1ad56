// The GUIDs of the vendor device-path node that names the type of a terminal.
#pragma once

#include <Base.h>

inline constexpr EFI_GUID EFI_PC_ANSI_GUID = "E0C14753-F9BE-11D2-9A0C-0090273FC14D"_guid;
inline constexpr EFI_GUID EFI_VT_100_GUID = "DFA66065-B419-11D3-9A2D-0090273FC14D"_guid;
inline constexpr EFI_GUID EFI_VT_100_PLUS_GUID = "7BAEC70B-57E0-4C76-8E87-2F9E28088343"_guid;
inline constexpr EFI_GUID EFI_VT_UTF8_GUID = "AD15A0D6-8BEC-4ACF-A073-D01DE77E2D88"_guid;

// Indexed by terminal type.
inline constexpr std::array TerminalTypeGuid{EFI_PC_ANSI_GUID, EFI_VT_100_GUID, EFI_VT_100_PLUS_GUID, EFI_VT_UTF8_GUID};
