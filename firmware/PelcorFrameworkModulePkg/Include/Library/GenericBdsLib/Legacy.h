// Boot options for the devices of a legacy BIOS. Without such a BIOS every routine fails and changes nothing.
#pragma once

#include <Library/GenericBdsLib/OptionRecord.h>
#include <Protocol/LegacyBios.h>

// Devices

using BbsEntries = std::span<BBS_DEVICE_ENTRY>;

// The BIOS's own table, not a copy. A failure leaves Table empty.
EFI_STATUS ReadBbsTable(BbsEntries& Table);

inline bool IsBootableBbsEntry(const BBS_DEVICE_ENTRY& Entry) {
  return Entry.Priority != BBS_PRIORITY_NO_DEVICE && Entry.Priority != BBS_PRIORITY_DO_NOT_BOOT;
}

// In characters, with the terminator: room for every name.
inline constexpr UINTN LEGACY_NAME_CAPACITY = 100;

// Index is the entry's place in the table, which tells an IDE drive's position. BufferSize is in bytes.
void BuildLegacyDeviceName(const BBS_DEVICE_ENTRY& BbsEntry, UINTN Index, UINTN BufferSize, CHAR16* Buffer);

// Options

// The optional data of a legacy option.
struct [[gnu::packed]] LEGACY_BOOT_OPTION_BBS_DATA {
  BBS_DEVICE_ENTRY TableEntry;  // as it was when the option was written
  UINT16 TableIndex;            // may lie beyond today's table
};
static_assert(sizeof(LEGACY_BOOT_OPTION_BBS_DATA) == 71);

// Null unless the option is well formed, begins with a BBS node and has data of just that size.
const LEGACY_BOOT_OPTION_BBS_DATA* LegacyOptionBbsData(const StoredOption& Option);

// Deletes the options whose device is gone, and takes numbers without a variable out of "BootOrder".
EFI_STATUS PruneLegacyBootOptions();

// Appends an option for each bootable device that has none.
EFI_STATUS RegisterNewLegacyDevices();

// Hands the option to the BIOS, with its device first in the boot order of the table.
EFI_STATUS BootLegacyOption(const BDS_OPTION_RECORD& Option);

// The order of the devices within each type

inline constexpr CHAR16 LEGACY_DEV_ORDER_VARIABLE[] = u"LegacyDevOrder";
inline constexpr EFI_GUID LEGACY_ORDER_VENDOR_GUID = "A56074DB-65FE-45F7-BD21-2D2BDD8E9652"_guid;

// The value has a group for each of these, in this order.
inline constexpr UINT8 LEGACY_GROUP_TYPES[] = {BBS_TYPE_FLOPPY, BBS_TYPE_HARDDRIVE, BBS_TYPE_CDROM,
                                               BBS_TYPE_EMBEDDED_NETWORK, BBS_TYPE_BEV};

// Followed by its entries.
struct [[gnu::packed]] LEGACY_DEV_ORDER_GROUP {
  UINT8 GroupType;
  UINT16 Length;  // of this field and the entries
};
static_assert(sizeof(LEGACY_DEV_ORDER_GROUP) == 3);

struct LEGACY_DEV_ORDER_ENTRY {
  static constexpr UINT8 DISABLED = 0xFF;

  UINT8 TableIndex;  // may lie beyond today's table
  UINT8 State;       // zero or DISABLED

  [[nodiscard]] bool IsDisabled() const { return State == DISABLED; }
};
static_assert(sizeof(LEGACY_DEV_ORDER_ENTRY) == 2);

using LegacyGroupEntries = std::span<LEGACY_DEV_ORDER_ENTRY>;

// The entries where they lie in the value. Nothing when no group of the type ends within it.
std::optional<LegacyGroupEntries> FindLegacyGroup(MutableBytes Value, UINT16 GroupType);

// Drops the devices that are gone, and puts new ones behind the leading enabled ones of their group.
EFI_STATUS RefreshLegacyDevOrder();
