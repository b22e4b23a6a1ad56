// The services of a legacy BIOS that a platform may offer: its table of BBS boot devices, and booting one of them.
#pragma once

#include <Protocol/DevicePath.h>

// Priorities from 0 upwards are the boot order.
inline constexpr UINT16 BBS_PRIORITY_DO_NOT_BOOT = 0xFFFC;
inline constexpr UINT16 BBS_PRIORITY_LOWEST = 0xFFFD;
inline constexpr UINT16 BBS_PRIORITY_UNASSIGNED = 0xFFFE;
inline constexpr UINT16 BBS_PRIORITY_NO_DEVICE = 0xFFFF;

struct [[gnu::packed]] BBS_DEVICE_ENTRY {
  UINT16 Priority;
  UINT32 Bus;
  UINT32 Device;
  UINT32 Function;
  UINT8 Class;
  UINT8 SubClass;
  UINT8 Unused1[4];
  UINT16 BbsDeviceType;  // BBS_TYPE_...
  UINT16 StatusFlags;
  UINT16 BootHandlerOffset;
  UINT16 BootHandlerSegment;
  UINT16 NameOffset;  // with NameSegment, the real-mode address of an ASCII description; 0 when there is none
  UINT16 NameSegment;
  UINT8 Unused2[37];
};
static_assert(sizeof(BBS_DEVICE_ENTRY) == 69);
static_assert(offsetof(BBS_DEVICE_ENTRY, BbsDeviceType) == 20);

// Members that the firmware never calls only hold their place.
struct LEGACY_BIOS_SERVICES_PROTOCOL {
  static constexpr EFI_GUID Guid = "DB9A1E3D-45CB-4ABB-853B-E5387FDB2E2D"_guid;

  void* Unused1[5];
  // Returns only when the boot fails or the device comes back.
  EFI_STATUS (*BootLegacyDevice)(LEGACY_BIOS_SERVICES_PROTOCOL* This, const EFI_DEVICE_PATH_PROTOCOL* BbsPath,
                                 UINT32 LoadOptionsSize, const void* LoadOptions);
  void* Unused2;
  // The table stays the BIOS's, and the priorities written into it steer the next boot.
  EFI_STATUS (*QueryBbsTable)(LEGACY_BIOS_SERVICES_PROTOCOL* This, UINT16* HddCount, void** HddInfo, UINT16* BbsCount,
                              BBS_DEVICE_ENTRY** BbsTable);
};
static_assert(offsetof(LEGACY_BIOS_SERVICES_PROTOCOL, QueryBbsTable) == 7 * sizeof(void*));
