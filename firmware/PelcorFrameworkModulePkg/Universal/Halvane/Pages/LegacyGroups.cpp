// Reordering the legacy options of "BootOrder". An entry whose option is absent or malformed stays where it is.

#include "Halvane/Pages/LegacyGroups.h"

namespace Halvane {
namespace {

UINTN GroupOfOption(UINT16 Number) {
  const StoredOption Option{BootOptionName(Number)};
  const auto* Legacy = Option ? NodeAs<BBS_BBS_DEVICE_PATH>(Option->DevicePath()) : nullptr;
  return Legacy != nullptr ? LegacyGroupIndex(Legacy->DeviceType) : LEGACY_GROUP_COUNT;
}

struct ORDER_PLACE {
  static constexpr UINT16 NOT_LEGACY = 0xFFFF;

  UINT16 TableIndex;
  bool InGroup;
};

ORDER_PLACE PlaceOfOption(UINT16 Number) {
  const StoredOption Option{BootOptionName(Number)};
  const LEGACY_BOOT_OPTION_BBS_DATA* Data = LegacyOptionBbsData(Option);
  return {.TableIndex = Data != nullptr ? Data->TableIndex : ORDER_PLACE::NOT_LEGACY};
}

}  // namespace

void LegacyOptionsGroupByType() {
  OptionNumbers Order;
  if (EFI_ERROR(ReadOptionOrder(BOOT_ORDER_VARIABLE, Order))) {
    return;
  }
  // The place behind each group; null until its first option is met.
  std::array<UINT16*, LEGACY_GROUP_COUNT> GroupEnds{};
  for (UINT16* Entry = Order.begin(); Entry != Order.end(); ++Entry) {
    const UINTN Group = GroupOfOption(*Entry);
    if (Group == LEGACY_GROUP_COUNT) {
      continue;
    }
    UINT16* Target = GroupEnds[Group];
    if (Target == nullptr) {
      GroupEnds[Group] = Entry + 1;
      continue;
    }
    std::rotate(Target, Entry, Entry + 1);
    for (UINT16*& End : GroupEnds) {
      if (End != nullptr && End >= Target) {
        ++End;
      }
    }
  }
  WriteOptionOrder(BOOT_ORDER_VARIABLE, Order);
}

EFI_STATUS LegacyGroupOrderApply(std::span<const LEGACY_DEV_ORDER_ENTRY> GroupEntries, LEGACY_GROUP_OPTIONS& Options) {
  OptionNumbers Order;
  PoolVector<ORDER_PLACE> Places;
  RETURN_IF_ERROR(ReadOptionOrder(BOOT_ORDER_VARIABLE, Order));
  if (!Places.Resize(Order.size())) {
    return EFI_OUT_OF_RESOURCES;
  }
  std::ranges::transform(Order, Places.begin(), PlaceOfOption);

  OptionNumbers Group;
  LEGACY_GROUP_OPTIONS Found;
  for (const LEGACY_DEV_ORDER_ENTRY& Entry : GroupEntries) {
    ORDER_PLACE* Place = std::ranges::find_if(
        Places, [&](const ORDER_PLACE& Each) { return !Each.InGroup && Each.TableIndex == Entry.TableIndex; });
    if (Place == Places.end()) {
      continue;
    }
    Place->InGroup = true;
    const UINT16 Number = Order[Place - Places.begin()];
    if (!Group.Append(Number) || !(Entry.IsDisabled() ? Found.Disabled : Found.Enabled).Append(Number)) {
      return EFI_OUT_OF_RESOURCES;
    }
  }

  const UINT16* Next = Group.begin();
  for (UINTN Index = 0; Index < Order.size(); ++Index) {
    if (Places[Index].InGroup) {
      Order[Index] = *Next++;
    }
  }
  RETURN_IF_ERROR(WriteOptionOrder(BOOT_ORDER_VARIABLE, Order));
  std::ranges::reverse(Found.Enabled);
  std::ranges::reverse(Found.Disabled);
  Options = std::move(Found);
  return EFI_SUCCESS;
}

}  // namespace Halvane
