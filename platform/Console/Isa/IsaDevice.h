// What the ISA bus driver tells the driver of one of its children.
#pragma once

#include <Base.h>

namespace Console {

struct ISA_DEVICE_PROTOCOL {
  static constexpr EFI_GUID Guid = "5C0B7E4A-92D3-4F61-A8B5-3E17C6D90F24"_guid;

  UINT32 Hid;
  UINT32 Uid;
  UINT16 Port;
};

inline constexpr UINT16 KEYBOARD_STATUS_OFFSET = 4;

}  // namespace Console
