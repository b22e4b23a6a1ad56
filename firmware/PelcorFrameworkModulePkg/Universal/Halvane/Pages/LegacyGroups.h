// Keeps "BootOrder" in step with the setup pages' view of legacy options, in which those of a device type are a group.
#pragma once

#include <Library/GenericBdsLib/Legacy.h>

namespace Halvane {

inline constexpr UINTN LEGACY_GROUP_COUNT = 7;

// LEGACY_GROUP_COUNT for a device type that has no group.
constexpr UINTN LegacyGroupIndex(UINT16 DeviceType) {
  return std::min<UINTN>(DeviceType & 0xF, LEGACY_GROUP_COUNT);
}

// Moves the options of each type behind the first of them.
void LegacyOptionsGroupByType();

// The options of a group, from its last entry to its first.
struct LEGACY_GROUP_OPTIONS {
  OptionNumbers Enabled;
  OptionNumbers Disabled;
};

// Reorders the options of a group of "LegacyDevOrder" as its entries stand, within the places that they have. Only
// success fills Options.
EFI_STATUS LegacyGroupOrderApply(std::span<const LEGACY_DEV_ORDER_ENTRY> GroupEntries, LEGACY_GROUP_OPTIONS& Options);

}  // namespace Halvane
